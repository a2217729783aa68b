#pragma once

#include "counting/CountObserver.h"

#include <cstdint>
#include <optional>
#include <string>

// A moment of wall-clock time with the local offset from UTC in effect then.
struct TWallTime {
    std::int64_t EpochSeconds = 0; // seconds since 1970-01-01T00:00:00Z
    std::int32_t OffsetSeconds = 0; // local time minus UTC
};

// The current time with the machine's local offset.
TWallTime WallTimeNow();

// ISO 8601 local time with its offset: "2026-12-13T05:41:07+01:00" ("Z" is
// never used, so every reader sees the local offset).
std::string IsoTime(const TWallTime& t);

// The word of a zone in the state payload: "none", "low", "ok", "high".
const char* ZoneWord(TRateZone zone);

// A JSON string literal of `text` (quotation marks, backslashes and control
// characters escaped; other bytes passed as they are).
std::string JsonString(const std::string& text);

// The shift in progress, as the state tells it.
struct TMqttShift {
    std::string Name;  // "06:00-14:00"
    TWallTime Start;   // its planned start
    std::int64_t Count = 0;
    std::optional<std::int32_t> Target; // pieces per shift; none: no target
    std::int64_t Expected = 0;          // pieces the target expects by now
};

// What the state tells.
struct TMqttStateFields {
    std::int32_t Count = 0;
    double Rate = 0;      // as measured, beyond the gauge's scale too
    double GaugeRate = 0; // as the gauge shows it
    bool Running = false;
    TRateZone Zone = TRateZone::None;
    TWallTime Time;
    std::optional<TMqttShift> Shift;
};

// <prefix>/state: {"count":..,"rate":..,"gaugeRate":..,"running":..,"zone":..,
// then with a shift "shift":..,"shiftStart":..,"shiftCount":..,"target":..,
// "expected":.., and "time":..}. The rates have two decimals whatever the
// locale; a rate that is not a number is 0. Without a target, target and
// expected are null.
std::string StatePayload(const TMqttStateFields& state);

// <prefix>/event: {"seq":..,"count":..,"event":..,"time":..}.
std::string EventPayload(std::uint64_t seq, std::int32_t count, const std::string& word, const TWallTime& time);

// The default topic prefix "piececount/<host>/<program>", with the characters
// that a topic cannot carry ('+', '#', '/', and control characters) replaced
// by '_' in both names; an empty name becomes "unknown".
std::string DefaultTopicPrefix(const std::string& hostName, const std::string& programName);

// A prefix that a program may publish below: not empty, no '+' or '#', no
// empty last level, at most 200 bytes.
bool ValidTopicPrefix(const std::string& prefix);
