#include "platform/time/RegionalFormats.h"

std::string DayAndShortDate(IRegionalFormats& formats, const TLocalDateTime& t)
{
    return formats.ShortDayName(t) + ". " + formats.ShortDate(t);
}

namespace {
IClock* g_clock = nullptr;
IRegionalFormats* g_formats = nullptr;

IClock& SystemClockInstance()
{
    static TSystemClock clock;
    return clock;
}

// Made on first use: reading the locale is not free, and many runs never
// format a date.
IRegionalFormats& SystemFormatsInstance()
{
    static TSystemRegionalFormats formats;
    return formats;
}
} // namespace

IClock& Clock()
{
    return g_clock ? *g_clock : SystemClockInstance();
}
void SetClock(IClock* clock)
{
    g_clock = clock;
}
IRegionalFormats& RegionalFormats()
{
    return g_formats ? *g_formats : SystemFormatsInstance();
}
void SetRegionalFormats(IRegionalFormats* formats)
{
    g_formats = formats;
}
