/*
 * Builds the JSON payloads of the state and event messages with the ISO 8601 times inside them,
 * and checks or derives topic prefixes. A TWallTime is clamped, turned from days into a date and
 * written as fixed-width text; TopicLevel cleans one name per level for DefaultTopicPrefix, while
 * TopicPrefixProblem judges a prefix the user typed.
 */
#include "net/MqttPayloads.h"

#include "net/JsonObject.h"
#include "net/Utf8.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>

TWallTime WallTimeNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    TWallTime w;
    w.EpochSeconds = static_cast<std::int64_t>(t);
    std::tm local{};
#ifdef _WIN32
    // Windows' C runtime has no tm_gmtoff: the local time read as UTC, less the time.
    if (localtime_s(&local, &t) == 0)
        w.OffsetSeconds = static_cast<std::int32_t>(_mkgmtime(&local) - t);
#else
    // When the conversion fails the offset stays 0, so the time is written as if local time were
    // UTC.
    if (localtime_r(&t, &local) != nullptr)
        w.OffsetSeconds = static_cast<std::int32_t>(local.tm_gmtoff);
#endif
    return w;
}

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    // Moves the origin to 0000-03-01 so that a year ends with February; e.g. z = 0 gives era 4,
    // doe 135080, yoe 369, doy 306, mp 10, so m = 1, d = 1 and the year becomes 1970.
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
    // Rounds toward minus infinity, unlike /: FloorDiv(-1, 86400) is -1, so one second before 1970
    // becomes day -1 with 86399 seconds, 23:59:59.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Appends `value` (not negative) with at least `width` digits.
void AppendDigits(std::string& out, std::int64_t value, int width)
{
    char buf[24];
    // 24 bytes hold any int64 in decimal; the zeros go in front of the digits, e.g. 7 at width 2
    // gives "07".
    char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    for (auto n = end - buf; n < width; ++n)
        out += '0';
    out.append(buf, end);
}

// 0000-01-01T00:00:00 and 9999-12-31T23:59:59 in seconds since 1970.
constexpr std::int64_t FirstSecond = -62'167'219'200;
constexpr std::int64_t LastSecond = 253'402'300'799;
// Offsets of more than a day are none of this world's.
constexpr std::int32_t MaxOffset = 86'399;

} // namespace

std::string IsoTime(const TWallTime& t)
{
    const std::int32_t off = std::clamp(t.OffsetSeconds, -MaxOffset, MaxOffset);
    // The offset is clamped first and the sum again, so the local time stays within the years 0000
    // to 9999: the year keeps four digits and AppendDigits never sees a negative value.
    const std::int64_t local = std::clamp(t.EpochSeconds, FirstSecond, LastSecond) + off;
    const std::int64_t clamped = std::clamp(local, FirstSecond, LastSecond);
    const std::int64_t days = FloorDiv(clamped, 86400);
    const std::int64_t secs = clamped - days * 86400;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    std::string out;
    out.reserve(25);
    AppendDigits(out, y, 4);
    out += '-';
    AppendDigits(out, m, 2);
    out += '-';
    AppendDigits(out, d, 2);
    out += 'T';
    AppendDigits(out, secs / 3600, 2);
    out += ':';
    AppendDigits(out, secs / 60 % 60, 2);
    out += ':';
    AppendDigits(out, secs % 60, 2);
    out += off < 0 ? '-' : '+';
    // Minutes of the offset come from its absolute value and seconds of it are dropped: -19800
    // gives "-05:30".
    const std::int32_t a = off < 0 ? -off : off;
    AppendDigits(out, a / 3600, 2);
    out += ':';
    AppendDigits(out, a / 60 % 60, 2);
    return out;
}

bool PlausibleTime(const TWallTime& t)
{
    return t.EpochSeconds >= FirstSecond && t.EpochSeconds <= LastSecond && t.OffsetSeconds >= -MaxOffset &&
           t.OffsetSeconds <= MaxOffset;
}

const char* ZoneWord(TRateZone zone)
{
    switch (zone) {
    case TRateZone::Low:
        return "low";
    case TRateZone::Ok:
        return "ok";
    case TRateZone::High:
        return "high";
    case TRateZone::None:
        break;
    }
    return "none";
}

std::string StatePayload(const TCountState& s)
{
    TJsonObject o;
    o.Integer("count", s.Count)
        .Fixed("rate", s.Rate, 2)
        .Fixed("gaugeRate", s.GaugeRate, 2)
        .Boolean("running", s.Running)
        .String("zone", ZoneWord(s.Zone));
    if (s.Shift) {
        const TMqttShift& shift = *s.Shift;
        o.String("shift", shift.Name).String("shiftStart", IsoTime(shift.Start)).Integer("shiftCount", shift.Count);
        if (shift.Target)
            o.Integer("target", *shift.Target).Integer("expected", shift.Expected);
        else
            o.Null("target").Null("expected");
    }
    return o.String("time", IsoTime(s.Time)).Text();
}

std::string EventPayload(std::uint64_t seq, std::int32_t count, const std::string& word, const TWallTime& time,
                         std::optional<std::uint64_t> run)
{
    TJsonObject o;
    o.Unsigned("seq", seq).Integer("count", count).String("event", word).String("time", IsoTime(time));
    if (run)
        o.String("run", RunText(*run));
    return o.Text();
}

std::string RunText(std::uint64_t run)
{
    char buf[17];
    char* end = std::to_chars(buf, buf + sizeof buf, run, 16).ptr;
    // to_chars in base 16 writes lowercase digits without leading zeros, at most 16 for 64 bits;
    // zeros are put in front, so 255 becomes "00000000000000ff".
    return std::string(static_cast<std::size_t>(16 - (end - buf)), '0') + std::string(buf, end);
}

namespace {

// `name` as one topic level of at most `maxBytes` bytes.
std::string TopicLevel(const std::string& name, std::size_t maxBytes)
{
    std::string out;
    char32_t c = 0;
    for (std::size_t at = 0; at < name.size();) {
        std::size_t n = Utf8Sequence(name, at, c);
        // Utf8Sequence gives 0 for a byte that starts no valid sequence; such a byte is skipped
        // alone, while a control character, '+', '#' or '/' is skipped whole, and each becomes one
        // '_'.
        const bool usable = n > 0 && !ControlCharacter(c) && c != '+' && c != '#' && c != '/';
        if (!usable)
            n = std::max<std::size_t>(n, 1);
        // Stops before a character that would exceed maxBytes, so no multi-byte sequence is cut in
        // half.
        if (out.size() + (usable ? n : 1) > maxBytes)
            break;
        if (usable)
            out.append(name, at, n);
        else
            out += '_';
        at += n;
    }
    return out.empty() ? "unknown" : out;
}

} // namespace

std::string DefaultTopicPrefix(const std::string& hostName, const std::string& programName)
{
    const std::string front = "piececount/";
    // The host's name at most as long as Linux allows one (64 bytes); the
    // program's name gets what is left.
    const std::string host = TopicLevel(hostName, 64);
    // With a host of the full 64 bytes the program gets 200 - 11 - 64 - 1 = 124 bytes, and more
    // for a shorter host.
    return front + host + "/" + TopicLevel(programName, MaxTopicPrefixBytes - front.size() - host.size() - 1);
}

std::string TopicPrefixProblem(const std::string& prefix)
{
    if (prefix.empty())
        return "is empty";
    if (prefix.size() > MaxTopicPrefixBytes)
        return "is longer than 200 bytes";
    // Must come before the loop, whose step is the length Utf8Sequence returns; a 0 there would
    // stop it from advancing.
    if (!ValidUtf8(prefix))
        return "is not valid UTF-8";
    char32_t c = 0;
    for (std::size_t at = 0; at < prefix.size();) {
        at += Utf8Sequence(prefix, at, c); // never 0: the text is valid UTF-8
        if (ControlCharacter(c))
            return "contains a control character";
    }
    // A '+' or '#' byte cannot occur inside a multi-byte UTF-8 sequence, so a search by bytes is
    // enough.
    if (prefix.find_first_of("+#") != std::string::npos)
        return "contains + or #";
    if (prefix.front() == '$')
        return "starts with $";
    if (prefix.back() == '/')
        return "ends with /";
    return {};
}
