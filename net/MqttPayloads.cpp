#include "net/MqttPayloads.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

TWallTime WallTimeNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    TWallTime w;
    w.EpochSeconds = static_cast<std::int64_t>(t);
    std::tm local{};
    if (localtime_r(&t, &local) != nullptr)
        w.OffsetSeconds = static_cast<std::int32_t>(local.tm_gmtoff);
    return w;
}

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2 ? 1 : 0;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

std::string IsoTime(const TWallTime& t)
{
    const std::int64_t local = t.EpochSeconds + t.OffsetSeconds;
    const std::int64_t days = FloorDiv(local, 86400);
    const std::int64_t secs = local - days * 86400;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    const std::int32_t off = t.OffsetSeconds;
    const char sign = off < 0 ? '-' : '+';
    const std::int32_t a = off < 0 ? -off : off;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d%c%02d:%02d", static_cast<long long>(y), m, d,
                  static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60), sign,
                  static_cast<int>(a / 3600), static_cast<int>(a / 60 % 60));
    return buf;
}

const char* ZoneWord(TRateZone zone)
{
    switch (zone) {
    case TRateZone::Low: return "low";
    case TRateZone::Ok: return "ok";
    case TRateZone::High: return "high";
    case TRateZone::None: break;
    }
    return "none";
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

// Two decimals with a full stop, under every locale.
std::string Decimal2(double value)
{
    if (!std::isfinite(value))
        value = 0;
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(text, end) : std::string("0.00");
}

} // namespace

std::string StatePayload(const TMqttStateFields& s)
{
    std::string json = "{\"count\":" + std::to_string(s.Count) + ",\"rate\":" + Decimal2(s.Rate)
                       + ",\"gaugeRate\":" + Decimal2(s.GaugeRate) + ",\"running\":" + (s.Running ? "true" : "false")
                       + ",\"zone\":\"" + ZoneWord(s.Zone) + "\"";
    if (s.Shift) {
        const TMqttShift& shift = *s.Shift;
        json += ",\"shift\":" + JsonString(shift.Name) + ",\"shiftStart\":\"" + IsoTime(shift.Start)
                + "\",\"shiftCount\":" + std::to_string(shift.Count) + ",\"target\":"
                + (shift.Target ? std::to_string(*shift.Target) : "null") + ",\"expected\":"
                + (shift.Target ? std::to_string(shift.Expected) : "null");
    }
    return json + ",\"time\":\"" + IsoTime(s.Time) + "\"}";
}

std::string EventPayload(std::uint64_t seq, std::int32_t count, const std::string& word, const TWallTime& time)
{
    return "{\"seq\":" + std::to_string(seq) + ",\"count\":" + std::to_string(count) + ",\"event\":" + JsonString(word)
           + ",\"time\":\"" + IsoTime(time) + "\"}";
}

namespace {

std::string TopicLevel(const std::string& name)
{
    std::string out;
    for (const char c : name)
        out += (c == '+' || c == '#' || c == '/' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return out.empty() ? "unknown" : out;
}

} // namespace

std::string DefaultTopicPrefix(const std::string& hostName, const std::string& programName)
{
    return "piececount/" + TopicLevel(hostName) + "/" + TopicLevel(programName);
}

bool ValidTopicPrefix(const std::string& prefix)
{
    if (prefix.empty() || prefix.size() > 200 || prefix.back() == '/')
        return false;
    for (const char c : prefix)
        if (c == '+' || c == '#' || c == '\0')
            return false;
    return true;
}
