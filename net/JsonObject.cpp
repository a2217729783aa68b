/*
 * Builds JSON text a piece at a time. JsonString quotes and escapes UTF-8 text. Each TJsonObject
 * writer adds one name and its value to text_ through Name, which puts a comma before every member
 * but the first. Name treats a text_ of one character as holding no member yet.
 */
#include "net/JsonObject.h"

#include "net/Utf8.h"

#include <charconv>
#include <cmath>

std::string JsonString(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out = "\"";
    char32_t c = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = Utf8Sequence(text, at, c);
        if (n == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD for a byte that starts no character
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += Hex[c >> 4];
            out += Hex[c & 0xFu];
        } else {
            // Other characters, including multi-byte ones, keep their original bytes.
            out.append(text.substr(at, n));
        }
        at += n;
    }
    return out + "\"";
}

void TJsonObject::Name(std::string_view name)
{
    if (text_.size() > 1)
        text_ += ',';
    text_ += JsonString(name);
    text_ += ':';
}

TJsonObject& TJsonObject::Integer(std::string_view name, std::int64_t value)
{
    Name(name);
    // A 64-bit integer has at most 19 digits plus a sign, or 20 digits unsigned, so 24 bytes
    // always suffice.
    char buf[24];
    text_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
    return *this;
}

TJsonObject& TJsonObject::Unsigned(std::string_view name, std::uint64_t value)
{
    Name(name);
    char buf[24];
    text_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
    return *this;
}

TJsonObject& TJsonObject::Fixed(std::string_view name, double value, int decimals)
{
    Name(name);
    if (!std::isfinite(value))
        value = 0;
    // Decimals are clamped to 0 through 9; non-finite values were already written as 0.
    decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    // The largest double has 309 digits before the point.
    char buf[330];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // If the conversion fails, nothing from buf is appended and "0" is written instead.
    text_.append(buf, r.ec == std::errc() ? r.ptr : buf);
    if (r.ec != std::errc())
        text_ += '0';
    return *this;
}

TJsonObject& TJsonObject::Boolean(std::string_view name, bool value)
{
    Name(name);
    text_ += value ? "true" : "false";
    return *this;
}

TJsonObject& TJsonObject::String(std::string_view name, std::string_view value)
{
    Name(name);
    text_ += JsonString(value);
    return *this;
}
