/*
 * Test doubles for time and regional settings: FakeClock returns whatever was passed to the
 * constructor or last given to Set, and FakeRegionalFormats formats with snprintf into fixed
 * patterns that ignore the system locale.
 */
#pragma once

#include "platform/time/RegionalFormats.h"

#include <cstdio>

// A clock that shows whatever it is told.
class FakeClock final : public IClock {
public:
    explicit FakeClock(TLocalDateTime now = {})
        : now_(now)
    {
    }
    TLocalDateTime Now() override { return now_; }
    void Set(const TLocalDateTime& now) { now_ = now; }

private:
    TLocalDateTime now_;
};

// Fixed formats: "14:03:27", "11.12.2026", English day names, a settable
// decimal separator.
class FakeRegionalFormats final : public IRegionalFormats {
public:
    explicit FakeRegionalFormats(char decimalSeparator = '.')
        : separator_(decimalSeparator)
    {
    }

    std::string LongTime(const TLocalDateTime& t) override
    {
        char buf[32];
        // Two-digit padding: hour 9, minute 3, second 7 gives 09:03:07.
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        return buf;
    }
    std::string ShortDate(const TLocalDateTime& t) override
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", t.day, t.month, t.year);
        return buf;
    }
    std::string ShortDayName(const TLocalDateTime& t) override
    {
        static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        // The double modulo keeps any dayOfWeek in range: -1 gives ((-1 % 7) + 7) % 7 = 6, Sat,
        // and 7 gives 0, Sun.
        return names[((t.dayOfWeek % 7) + 7) % 7];
    }
    char DecimalSeparator() override { return separator_; }
    void SetDecimalSeparator(char c) { separator_ = c; }

private:
    char separator_;
};
