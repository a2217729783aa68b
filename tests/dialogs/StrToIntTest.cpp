/*
 * Checks StrToInt and TryStrToInt against the same tables. Both accept one whole 32-bit integer,
 * decimal or hexadecimal with a '$' or '0x' prefix, after optional leading spaces and one sign.
 * Where StrToInt throws EConvertError, TryStrToInt returns an empty optional.
 */
#include "dialogs/EConvertError.h"
#include "dialogs/StrToInt.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Accepted {
    const char* text;
    std::int32_t value;
};

TEST(StrToInt, AcceptsDecimalAndHexadecimalNumbers)
{
    // Any number of leading zeros passes, and the hex minimum is reached only through the sign, as
    // -$80000000.
    const Accepted cases[] = {
        {"42", 42},
        {"  42", 42},
        {"+42", 42},
        {"-42", -42},
        {"007", 7},
        {"-0", 0},
        {"3600000", 3600000},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$1F", 31},
        {"$1f", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$1F", -31},
        {" -0x1F", -31},
        {"$7FFFFFFF", std::numeric_limits<std::int32_t>::max()},
        {"-$80000000", std::numeric_limits<std::int32_t>::min()},
        {"00000000000000000000012", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.value);
        EXPECT_EQ(TryStrToInt(c.text), c.value);
    }
}

TEST(StrToInt, RejectsWhatIsNotOneWholeInteger)
{
    // Refused are trailing spaces, tabs, inner spaces, a sign after the prefix, and values one
    // past either 32-bit end. $80000000 counts as overflow, not as the minimum.
    const char* const cases[] = {
        "",    " ",     "abc", "42 ",        "4 2",         "42abc",     "-",         "+",
        "+-1", "--1",   "$",   "0x",         "$-1",         "0x 1",      "\t42",      "1.5",
        "1e3", "$G",    "12G", "2147483648", "-2147483649", "$80000000", "$FFFFFFFF", "99999999999999999999",
        "x1F", "0b101",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TryStrToInt(text).has_value());
        EXPECT_THROW(StrToInt(text), EConvertError);
    }
}

TEST(StrToInt, MessageQuotesTheWholeText)
{
    try {
        StrToInt("abc");
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        // The message quotes the text as given and can be caught as std::exception.
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value.");
    }
    try {
        StrToInt("42 ");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'42 ' is not a valid integer value.");
    }
}

} // namespace
