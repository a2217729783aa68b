#pragma once

// Writes one JSON object, field after field, for the messages the program
// publishes. Numbers are written the same under every locale, and every text
// comes out as valid UTF-8, so any JSON reader takes the result.

#include <cstdint>
#include <string>
#include <string_view>

// A JSON string literal of `text`: quotation marks, backslashes and control
// characters escaped, bytes that are not UTF-8 replaced by U+FFFD.
std::string JsonString(std::string_view text);

class TJsonObject {
public:
    TJsonObject& Integer(std::string_view name, std::int64_t value);
    TJsonObject& Unsigned(std::string_view name, std::uint64_t value);
    // `value` rounded to `decimals` places (at most 9); a value that is not a
    // number, or infinite, is written as 0.
    TJsonObject& Fixed(std::string_view name, double value, int decimals);
    TJsonObject& Boolean(std::string_view name, bool value);
    TJsonObject& String(std::string_view name, std::string_view value);

    // The object, closed.
    std::string Text() const { return text_ + "}"; }

private:
    void Name(std::string_view name);

    std::string text_ = "{";
};
