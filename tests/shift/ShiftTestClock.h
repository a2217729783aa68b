#pragma once

#include "shift/TLocalClock.h"

#include <cstdint>

// A clock for the shift tests: the present is `now` (UTC milliseconds), set
// by the test, and the local time is that of Berlin in 2026 (CET, and CEST
// from 29 March 01:00 UTC to 25 October 01:00 UTC), without Qt.
struct TShiftTestClock {
    // Days since 1970-01-01 of a civil date.
    static std::int64_t Days(int y, int m, int d)
    {
        y -= m <= 2;
        const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
        const int yoe = static_cast<int>(y - era * 400);
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    }
    static std::int64_t UtcMs(int y, int mo, int d, int h, int mi, int s = 0)
    {
        return ((Days(y, mo, d) * 24 + h) * 60 + mi) * 60000LL + s * 1000LL;
    }
    static std::int32_t BerlinOffset(std::int64_t utcMs)
    {
        const bool summer = utcMs >= UtcMs(2026, 3, 29, 1, 0) && utcMs < UtcMs(2026, 10, 25, 1, 0);
        return summer ? 7200 : 3600;
    }
    // The moment of a Berlin wall-clock time in winter (CET).
    static std::int64_t Cet(int y, int mo, int d, int h, int mi, int s = 0)
    {
        return UtcMs(y, mo, d, h, mi, s) - 3600000;
    }
    // ... and in summer (CEST).
    static std::int64_t Cest(int y, int mo, int d, int h, int mi, int s = 0)
    {
        return UtcMs(y, mo, d, h, mi, s) - 7200000;
    }

    TLocalClock Clock()
    {
        return TLocalClock([this] { return now; }, &BerlinOffset);
    }

    std::int64_t now = Cet(2026, 12, 11, 14, 3, 27);
};
