/*
 * Converts user-typed text to a signed 32-bit integer. TryStrToInt reads blanks, sign, base prefix
 * and digits in one pass and reports any failure as an empty optional; StrToInt turns that failure
 * into an EConvertError that quotes the text.
 */
#include "dialogs/StrToInt.h"

#include "dialogs/EConvertError.h"

namespace {

// Gives the character's value as a digit of `base`, or -1; 'a' gives 10, so it is rejected in base
// 10.
int DigitValue(char c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

} // namespace

std::optional<std::int32_t> TryStrToInt(const std::string& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == n)
        return std::nullopt; // no digits at all

    // The magnitude may reach 2^31 for a negative number only.
    const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int d = DigitValue(text[i], base);
        if (d < 0)
            return std::nullopt;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // The check runs after each digit, so the 64-bit magnitude never overflows; "-2147483648"
        // reaches the limit exactly and passes, while "2147483648" fails.
        if (magnitude > limit)
            return std::nullopt;
    }
    // Negating in unsigned arithmetic avoids signed overflow: a magnitude of 2^31 wraps to
    // 0x80000000, the minimum.
    const std::uint32_t bits = negative ? 0u - static_cast<std::uint32_t>(magnitude)
                                        : static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(bits);
}

std::int32_t StrToInt(const std::string& text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw EConvertError("'" + text + "' is not a valid integer value.");
}
