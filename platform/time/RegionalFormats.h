#pragma once

#include <memory>
#include <string>

// A local calendar date and time of day.
struct TLocalDateTime {
    int year = 2000;
    int month = 1;     // 1..12
    int day = 1;       // 1..31
    int dayOfWeek = 6; // 0 Sunday .. 6 Saturday
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The current local date and time.
class IClock {
public:
    virtual ~IClock() = default;
    virtual TLocalDateTime Now() = 0;
};

// The user's regional formats: on Windows the user's locale settings, on
// Linux the locale of LC_TIME (times, dates, day names) and LC_NUMERIC (the
// decimal separator).
class IRegionalFormats {
public:
    virtual ~IRegionalFormats() = default;
    // The long time format: hours, minutes and seconds, no time zone ("14:03:27").
    virtual std::string LongTime(const TLocalDateTime& t) = 0;
    // The short date format ("11.12.2026", "12/11/26", ...).
    virtual std::string ShortDate(const TLocalDateTime& t) = 0;
    // The abbreviated day name ("Fri").
    virtual std::string ShortDayName(const TLocalDateTime& t) = 0;
    virtual char DecimalSeparator() = 0;
};

// The local time of the machine.
class TSystemClock final : public IClock {
public:
    TLocalDateTime Now() override;
};

// The user's formats. On Windows those of LOCALE_USER_DEFAULT; elsewhere the
// locale named by the environment (LC_ALL, LC_TIME, LC_NUMERIC, LANG), or the
// locale given by name (falls back to "C" when it is not installed). The name
// is ignored on Windows.
class TSystemRegionalFormats final : public IRegionalFormats {
public:
    explicit TSystemRegionalFormats(const std::string& localeName = "");
    ~TSystemRegionalFormats() override;
    TSystemRegionalFormats(const TSystemRegionalFormats&) = delete;
    TSystemRegionalFormats& operator=(const TSystemRegionalFormats&) = delete;

    std::string LongTime(const TLocalDateTime& t) override;
    std::string ShortDate(const TLocalDateTime& t) override;
    std::string ShortDayName(const TLocalDateTime& t) override;
    char DecimalSeparator() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "ddd. c" of a date: the abbreviated day name, a full stop, a space and the
// short date ("Fri. 11.12.2026").
std::string DayAndShortDate(IRegionalFormats& formats, const TLocalDateTime& t);

// The process-wide clock and formats; tests may put fakes in their place.
IClock& Clock();
void SetClock(IClock* clock); // nullptr restores the system's
IRegionalFormats& RegionalFormats();
void SetRegionalFormats(IRegionalFormats* formats); // nullptr restores the system's
