#pragma once

// The messages the program publishes (their JSON payloads and the time in
// them) and the rules for the topics they go to.

#include "counting/CountObserver.h"

#include <cstdint>
#include <optional>
#include <string>

// A moment of wall-clock time with the local offset from UTC in effect then.
struct TWallTime {
    std::int64_t EpochSeconds = 0;  // seconds since 1970-01-01T00:00:00Z
    std::int32_t OffsetSeconds = 0; // local time minus UTC
};

// The current time with the machine's local offset.
TWallTime WallTimeNow();

// ISO 8601 local time with its offset: "2026-12-13T05:41:07+01:00" ("Z" is
// never used, so every reader sees the local offset). A time outside the
// years 0000 to 9999 is written as the nearest end of that range.
std::string IsoTime(const TWallTime& t);

// Whether `t` lies in the years 0000 to 9999, with an offset of less than a day.
bool PlausibleTime(const TWallTime& t);

// The word of a zone in the state payload: "none", "low", "ok", "high".
const char* ZoneWord(TRateZone zone);

// The shift in progress, as the state tells it.
struct TMqttShift {
    std::string Name; // "06:00-14:00"
    TWallTime Start;  // its planned start
    std::int64_t Count = 0;
    std::optional<std::int32_t> Target; // pieces per shift; none: no target
    std::int64_t Expected = 0;          // pieces the target expects by now
};

// What <prefix>/state tells. A field added here and in StatePayload reaches
// every subscriber.
struct TCountState {
    std::int32_t Count = 0;
    double Rate = 0; // as measured, beyond the gauge's scale too; two decimals, not a number: 0
    bool Running = false;
    TRateZone Zone = TRateZone::None;
    TWallTime Time;
    double GaugeRate = 0;              // as the gauge shows it; as Rate
    std::optional<TMqttShift> Shift{}; // none: the state tells no shift
};

// <prefix>/state: {"count":..,"rate":..,"gaugeRate":..,"running":..,"zone":..,
// with a shift "shift":..,"shiftStart":..,"shiftCount":..,"target":..,
// "expected":.., and "time":..}. Without a target, target and expected are
// null.
std::string StatePayload(const TCountState& state);

// <prefix>/event: {"seq":..,"count":..,"event":..,"time":..}, and "run" last
// when the event carries the identity of the start that numbered it.
std::string EventPayload(std::uint64_t seq, std::int32_t count, const std::string& word, const TWallTime& time,
                         std::optional<std::uint64_t> run = std::nullopt);

// The identity of a start as events carry it: 16 lowercase hexadecimal
// digits, a text so that no JSON reader rounds it.
std::string RunText(std::uint64_t run);

// The default topic prefix "piececount/<host>/<program>", with what a topic
// level cannot carry ('+', '#', '/', control characters, bytes that are not
// UTF-8) replaced by '_' in both names, an empty name as "unknown", and the
// names shortened so that the prefix stays a valid one.
std::string DefaultTopicPrefix(const std::string& hostName, const std::string& programName);

// The longest topic prefix, in bytes.
constexpr std::size_t MaxTopicPrefixBytes = 200;

// Why a broker would not take `prefix` as a topic prefix ("contains + or #",
// "starts with $", ...), to follow "The topic prefix "; empty when it is a
// good one: not empty, valid UTF-8, no control characters, no '+' or '#', no
// '$' in front (the broker's own topics), at most 200 bytes, no '/' at the end.
std::string TopicPrefixProblem(const std::string& prefix);
inline bool ValidTopicPrefix(const std::string& prefix)
{
    return TopicPrefixProblem(prefix).empty();
}
