#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Integer conversion of user-typed text. Accepted: optional leading blanks, an
// optional sign, then decimal digits or hexadecimal digits after "$" or "0x"
// ("0X"), within the signed 32-bit range, with nothing after the number. The
// sign applies to hexadecimal numbers too ("-$1F" is -31); a hexadecimal
// number is a magnitude like a decimal one, so "$FFFFFFFF" is out of range.

// The value, or nothing when the text is not a valid integer.
std::optional<std::int32_t> TryStrToInt(const std::string& text);

// The value; throws EConvertError "'<text>' is not a valid integer value."
// when the text is not a valid integer.
std::int32_t StrToInt(const std::string& text);
