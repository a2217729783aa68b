#pragma once

#include "platform/settings/SettingsStore.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The settings and the running count kept between runs, as read from or
// written to the user's settings store. A value left empty was not read
// (missing, of the wrong type, or out of range) and keeps its default; on
// writing, an empty value is not written.
struct TStoredSettings {
    std::optional<std::int32_t> Left;     // window's left edge, screen pixels
    std::optional<std::int32_t> Top;      // window's top edge, screen pixels
    std::optional<std::int32_t> Counter;  // the count
    std::optional<bool> Sound;            // sound cues on
    std::optional<std::int32_t> Mul;      // rate multiplier
    std::optional<float> Max;             // the gauge's maximum
    std::optional<std::uint8_t> ZLow;     // the gauge's low zone, percent of the range
    std::optional<std::uint8_t> ZHi;      // the gauge's high zone, percent of the range
    std::optional<TColor> CLow;           // low zone colour
    std::optional<TColor> CHi;            // high zone colour
    std::optional<TColor> COk;            // OK zone colour
    std::optional<std::string> Title;     // the gauge's caption
    std::optional<std::int32_t> Ro;       // report options; bit 0: zone crossings
    std::optional<std::int32_t> Rc;       // a lap every so many pieces, 0 off
    std::optional<std::int32_t> Rt;       // report period in minutes, 0 off
    std::optional<std::int32_t> Port;     // COM port number, 0 for none
    std::optional<std::int32_t> Alg;      // edge mode, 0 or 1
    std::optional<std::int32_t> Debounce; // contact debounce in ms, 0 off, at most 1000
    std::optional<std::string> Date;      // date of the last write; information only
    // Publishing to an MQTT broker; an empty host is off. Written only when set.
    std::optional<std::string> MqttHost;
    std::optional<std::int32_t> MqttPort;
    std::optional<bool> MqttTls;
    std::optional<std::string> MqttCaFile;
    std::optional<std::string> MqttUser;
    std::optional<std::string> MqttPassword; // as the password vault keeps it, never in the clear where it can help it
    std::optional<std::string> MqttTopic;    // topic prefix; empty: the default
    std::optional<bool> MqttKeyringOnly;     // the password never in the settings file
    std::optional<std::string> MqttSeq;      // the highest MQTT event number given, in decimal digits
    // The scoreboard's window; written only once it was shown.
    std::optional<std::string> ScoreboardScreen; // the name of the screen it was on
    std::optional<std::int32_t> ScoreboardLeft;  // its normal (not full-screen) geometry
    std::optional<std::int32_t> ScoreboardTop;
    std::optional<std::int32_t> ScoreboardWidth;
    std::optional<std::int32_t> ScoreboardHeight;
    std::optional<bool> ScoreboardFull; // full screen
    std::optional<bool> ScoreboardOpen; // shown when the program ended: shown at the next start
    // The shift record's; written only once set.
    std::optional<std::int32_t> StopAfter; // seconds without a piece that make a stoppage, 0 off
    std::optional<std::string> Shifts;     // shift starts, "06:00,14:00,22:00"
    // The shifts' targets; written only once set.
    std::optional<std::int32_t> Target;      // pieces per shift; 0, below 0: none
    std::optional<std::string> ShiftTargets; // pieces per shift, one for each shift in turn: "500,450,300"
};

// Makes a settings store for one read or write; the store is freed when the
// operation ends, however it ends.
using TSettingsStoreFactory = std::function<std::unique_ptr<ISettingsStore>()>;

// The settings key of the program at `exePath` (a path with "/" or "\"
// separators): "\Software\" followed by the file name without its extension,
// so "C:\Tools\count.exe" keeps its settings under "\Software\count".
std::string SettingsKeyFor(const std::string& exePath);

// Reads every value of `key` independently, in the order Left, Top, Counter,
// Sound, Mul, Max, ZLow, ZHi, CLow, CHi, COk, Title, Ro, Rc, Rt, Port, Alg,
// Date, Debounce, then the Mqtt values, the Scoreboard values, StopAfter, Shifts, Target, ShiftTargets. A key
// that does not exist (the first run) is not created and gives
// all values empty; a missing, mistyped or out-of-range value leaves only that
// value empty. A key that cannot be read (all values empty) or not read
// whole (the values that could be read) sets `problem`, when given, to the
// store's reason; else it is cleared.
TStoredSettings ReadStoredSettings(ISettingsStore& store, const std::string& key, std::string* problem = nullptr);
TStoredSettings ReadStoredSettings(const std::string& key, const TSettingsStoreFactory& makeStore = CreateSettingsStore,
                                   std::string* problem = nullptr);

// Opens `key`, creating it if needed, and writes the values in the order
// Left, Top, Sound, Counter, Date, Port, Max, Mul, ZLow, CLow, ZHi, CHi, COk,
// Title, Ro, Rc, Rt, Alg, Debounce, the Mqtt values, the Scoreboard values,
// StopAfter, Shifts, Target, ShiftTargets, with
// `date` (today in the user's short date format) as "Date" and values.Date
// ignored. True if the key could be opened and
// every value was stored; a value that fails does not stop the others. On
// failure `problem`, when given, gets the store's reason (or a general one).
bool WriteStoredSettings(ISettingsStore& store, const std::string& key, const TStoredSettings& values,
                         const std::string& date, std::string* problem = nullptr);
bool WriteStoredSettings(const std::string& key, const TStoredSettings& values, const std::string& date,
                         const TSettingsStoreFactory& makeStore = CreateSettingsStore, std::string* problem = nullptr);

// The rules for turning stored integers into settings and back.
std::uint8_t ZonePercentFromStored(std::int32_t stored);             // its low 8 bits
bool SoundFromStored(std::int32_t stored);                           // any non-zero value is on
float MaxFromStored(std::int32_t stored);                            // the integer as a float
std::int32_t MaxToStored(float max);                                 // nearest integer, halves to even
std::optional<std::int32_t> EdgeModeFromStored(std::int32_t stored); // 0 or 1, else none
// 0 (no port) or a port COM1..COM16, else none: only those have a menu item,
// and a larger number must not open a port the menu does not show.
std::optional<std::int32_t> PortFromStored(std::int32_t stored);
constexpr std::int32_t kMaxStoredPort = 16;
constexpr std::int32_t kMaxDebounceMs = 1000;
std::optional<std::int32_t> DebounceFromStored(std::int32_t stored); // 0..kMaxDebounceMs, else none
