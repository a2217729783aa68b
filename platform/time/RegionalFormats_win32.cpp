/*
 * Gives the same formatting interface on Windows, always after the user's default locale; the
 * constructor ignores the locale name, and Impl holds nothing. Each method converts TLocalDateTime
 * into a SYSTEMTIME and calls an ANSI Win32 function into a fixed stack buffer, and FromBuffer
 * turns the returned count into a string. Any failure, such as a buffer that is too small, gives
 * an empty string, or '.' for the separator.
 */
#include "platform/time/RegionalFormats.h"

#include <windows.h>

namespace {

SYSTEMTIME ToSystemTime(const TLocalDateTime& t)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day);
    // Normalised into 0..6 with Sunday as 0, which is the convention SYSTEMTIME uses; -1 becomes
    // 6.
    st.wDayOfWeek = static_cast<WORD>(((t.dayOfWeek % 7) + 7) % 7);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    return st;
}

// The returned count includes the terminating zero; 0 means failure.
std::string FromBuffer(const char* buf, int n)
{
    // n - 1 drops the terminating zero from the count. For example, a count of 9 for "14:03:00"
    // and its zero gives 8 characters.
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n - 1)) : std::string();
}

} // namespace

struct TSystemRegionalFormats::Impl {};

TSystemRegionalFormats::TSystemRegionalFormats(const std::string&)
    : impl_(std::make_unique<Impl>())
{
}

TSystemRegionalFormats::~TSystemRegionalFormats() = default;

std::string TSystemRegionalFormats::LongTime(const TLocalDateTime& t)
{
    const SYSTEMTIME st = ToSystemTime(t);
    char buf[128];
    // Flags of 0 give the user's own time format, seconds included.
    return FromBuffer(buf, GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, sizeof buf));
}

std::string TSystemRegionalFormats::ShortDate(const TLocalDateTime& t)
{
    const SYSTEMTIME st = ToSystemTime(t);
    char buf[128];
    return FromBuffer(buf, GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, sizeof buf));
}

std::string TSystemRegionalFormats::ShortDayName(const TLocalDateTime& t)
{
    // LOCALE_SABBREVDAYNAME1 is Monday, ...7 Sunday.
    const int monday0 = (((t.dayOfWeek % 7) + 7) % 7 + 6) % 7;
    char buf[64];
    // Worked example: Sunday (0) becomes (0 + 6) % 7 = 6, which is LOCALE_SABBREVDAYNAME7; Monday
    // (1) becomes 0.
    return FromBuffer(buf, GetLocaleInfoA(LOCALE_USER_DEFAULT, static_cast<LCTYPE>(LOCALE_SABBREVDAYNAME1 + monday0),
                                          buf, sizeof buf));
}

char TSystemRegionalFormats::DecimalSeparator()
{
    char buf[8];
    const std::string s = FromBuffer(buf, GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf));
    // Only the first byte of a separator that is longer than one byte is returned.
    return s.empty() ? '.' : s[0];
}

TLocalDateTime TSystemClock::Now()
{
    SYSTEMTIME st;
    // Wall time in the system's zone; wDayOfWeek counts from Sunday as 0, matching ToSystemTime.
    GetLocalTime(&st);
    TLocalDateTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.dayOfWeek = st.wDayOfWeek;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    return t;
}
