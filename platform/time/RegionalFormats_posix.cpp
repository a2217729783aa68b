/*
 * Formats clock times, short dates, abbreviated weekday names and the decimal separator after a
 * named POSIX locale, and reads the current local wall-clock time. The constructor opens an
 * LC_TIME locale, which Impl owns until destruction, and derives once from it a time format with
 * its zone conversions removed. The LC_NUMERIC locale is opened only long enough to read its radix
 * character. Each formatting call turns TLocalDateTime into a struct tm and passes it to
 * strftime_l or nl_langinfo_l with the stored locale. When no time locale could be opened,
 * LongTime falls back to a fixed HH:MM:SS and the other text methods return empty strings.
 */
#include "platform/time/RegionalFormats.h"

#include <clocale>
#include <cstdio>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace {

// A locale for one category: the one asked for, else the plain "C" locale.
locale_t OpenLocale(int mask, const std::string& name)
{
    // With a null base, newlocale builds a new locale object; it returns null for a name that is
    // not installed. The "C" retry can also fail, so callers must still test for null.
    locale_t loc = newlocale(mask, name.c_str(), locale_t(nullptr));
    if (!loc)
        loc = newlocale(mask, "C", locale_t(nullptr));
    return loc;
}

std::tm ToTm(const TLocalDateTime& t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    // In C++, % keeps the sign of the left operand, so the second +7 and %7 map any value into
    // 0..6: -1 gives 6 and 7 gives 0, with 0 being Sunday as in tm_wday.
    tm.tm_wday = ((t.dayOfWeek % 7) + 7) % 7;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // Negative means daylight-saving time is not known.
    tm.tm_isdst = -1;
    return tm;
}

// The locale's time format with the 12-hour form spelt out and every time-zone
// conversion (and the blanks before it) taken out: the protocol shows the
// clock time only.
std::string TimeFormatWithoutZone(locale_t loc)
{
    // The first pass replaces %r with the locale's 12-hour format, so that a zone conversion
    // inside it is reached by the second pass. For example, "%r %Z" with a 12-hour format of
    // "%I:%M:%S %p" becomes "%I:%M:%S %p %Z", and then "%I:%M:%S %p".
    std::string in = nl_langinfo_l(T_FMT, loc);
    std::string expanded;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 1 < in.size()) {
            if (in[i + 1] == 'r')
                expanded += nl_langinfo_l(T_FMT_AMPM, loc);
            else
                expanded.append(in, i, 2);
            // Skipping the conversion letter keeps "%%r" as a literal percent followed by 'r'
            // instead of expanding it. A lone '%' at the very end is copied as an ordinary
            // character.
            ++i;
        } else {
            expanded += in[i];
        }
    }
    std::string out;
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        if (expanded[i] == '%' && i + 1 < expanded.size()) {
            const char c = expanded[i + 1];
            if (c == 'Z' || c == 'z') {
                // Only spaces before %Z or %z are trimmed, so "%H:%M:%S %Z" becomes "%H:%M:%S".
                // Any text after the zone conversion stays.
                while (!out.empty() && out.back() == ' ')
                    out.pop_back();
            } else {
                out.append(expanded, i, 2);
            }
            ++i;
        } else {
            out += expanded[i];
        }
    }
    // An empty locale format, or one that held nothing but zone conversions, falls back to the
    // 24-hour form.
    if (out.empty())
        out = "%H:%M:%S";
    return out;
}

std::string Format(const char* format, const TLocalDateTime& t, locale_t loc)
{
    const std::tm tm = ToTm(t);
    char buf[256];
    // strftime_l returns 0 when the result does not fit in 256 bytes, so the text is empty then.
    const std::size_t n = strftime_l(buf, sizeof buf, format, &tm, loc);
    return std::string(buf, n);
}

} // namespace

// time is owned and freed by the destructor. timeFormat is computed once in the constructor, and
// decimal keeps '.' unless the locale gives a one-byte separator.
struct TSystemRegionalFormats::Impl {
    locale_t time = locale_t(nullptr);
    std::string timeFormat;
    char decimal = '.';
};

TSystemRegionalFormats::TSystemRegionalFormats(const std::string& localeName)
    : impl_(std::make_unique<Impl>())
{
    impl_->time = OpenLocale(LC_TIME_MASK, localeName);
    // If even the "C" locale could not be opened, timeFormat stays empty and every method takes
    // its fallback path.
    if (impl_->time)
        impl_->timeFormat = TimeFormatWithoutZone(impl_->time);
    if (locale_t numeric = OpenLocale(LC_NUMERIC_MASK, localeName)) {
        const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
        // A separator of more than one byte (a multibyte character) cannot be
        // told in one char; the full stop stands in for it.
        if (radix && radix[0] && !radix[1])
            impl_->decimal = radix[0];
        // The radix string belongs to the locale object, so its character is copied into Impl
        // before the locale is freed.
        freelocale(numeric);
    }
}

TSystemRegionalFormats::~TSystemRegionalFormats()
{
    if (impl_->time)
        freelocale(impl_->time);
}

std::string TSystemRegionalFormats::LongTime(const TLocalDateTime& t)
{
    // Fallback: zero-padded 24-hour time, for example 7:05:09 gives "07:05:09".
    if (!impl_->time) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        return buf;
    }
    return Format(impl_->timeFormat.c_str(), t, impl_->time);
}

std::string TSystemRegionalFormats::ShortDate(const TLocalDateTime& t)
{
    if (!impl_->time)
        return {};
    return Format(nl_langinfo_l(D_FMT, impl_->time), t, impl_->time);
}

std::string TSystemRegionalFormats::ShortDayName(const TLocalDateTime& t)
{
    if (!impl_->time)
        return {};
    const int day = ((t.dayOfWeek % 7) + 7) % 7;
    // The index counts from ABDAY_1, the abbreviation for Sunday, so day 0 is Sunday as in
    // tm_wday.
    return nl_langinfo_l(static_cast<nl_item>(ABDAY_1 + day), impl_->time);
}

char TSystemRegionalFormats::DecimalSeparator()
{
    return impl_->decimal;
}

TLocalDateTime TSystemClock::Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // The conversion uses the process's time zone; it is the inverse of the offsets in ToTm (year
    // from 1900, month from 0).
    localtime_r(&now, &tm);
    TLocalDateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.dayOfWeek = tm.tm_wday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}
