/*
 * Converts between the settings store's integers and strings and the fields of TStoredSettings.
 * Reading opens the key without creating it, reads every value on its own, and converts or
 * range-checks some of them. Writing opens the key with create, passes each present value through
 * TWriter, which records a failure but goes on, then closes the key. The factory overloads make
 * one store per call; the unique_ptr frees it when the call returns.
 */
#include "app/TStoredSettings.h"

#include <cmath>
#include <limits>

namespace {

std::optional<std::int32_t> ReadInt(ISettingsStore& store, const char* name)
{
    const auto read = store.ReadInteger(name);
    // A failed read of any kind gives empty, so that field keeps its default.
    return read.Ok() ? std::optional<std::int32_t>(read.Value) : std::nullopt;
}

std::optional<std::string> ReadText(ISettingsStore& store, const char* name)
{
    auto read = store.ReadString(name);
    return read.Ok() ? std::optional<std::string>(std::move(read.Value)) : std::nullopt;
}

// `stored` passed through `convert`, or empty when it was not read.
template <class F> auto Convert(std::optional<std::int32_t> stored, F convert) -> std::optional<decltype(convert(0))>
{
    if (!stored)
        return std::nullopt;
    // For example, a stored Sound of 5 passed through SoundFromStored gives true.
    return convert(*stored);
}

// `stored` when `check` accepts it; empty when it was not read or is refused.
template <class F> std::optional<std::int32_t> Checked(std::optional<std::int32_t> stored, F check)
{
    // The check returns its own optional: a stored Port of 20 is refused, which leaves Port empty.
    return stored ? check(*stored) : std::nullopt;
}

// Writes the values that are present; false if any of them failed.
class TWriter {
public:
    explicit TWriter(ISettingsStore& store)
        : store_(store)
    {
    }

    // The cast turns bool into 0 or 1 and a uint8 percent into 0..255.
    template <class T> void Int(const char* name, const std::optional<T>& value)
    {
        if (value)
            ok_ = store_.WriteInteger(name, static_cast<std::int32_t>(*value)) && ok_;
    }
    void Text(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ok_ = store_.WriteString(name, *value) && ok_;
    }
    bool Ok() const { return ok_; }

private:
    ISettingsStore& store_;
    bool ok_ = true;
};

} // namespace

std::string SettingsKeyFor(const std::string& exePath)
{
    // Either separator counts, whichever appears last.
    const auto slash = exePath.find_last_of("/\\");
    std::string base = slash == std::string::npos ? exePath : exePath.substr(slash + 1);
    const auto dot = base.find_last_of('.');
    // `dot > 0` keeps a name such as ".count" whole; only the last extension goes, so "a.b.exe"
    // gives "\Software\a.b".
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return "\\Software\\" + base;
}

std::uint8_t ZonePercentFromStored(std::int32_t stored)
{
    // Stored 300 gives 44, and -1 gives 255.
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(stored) & 0xFFu);
}

bool SoundFromStored(std::int32_t stored)
{
    return stored != 0;
}

float MaxFromStored(std::int32_t stored)
{
    return static_cast<float>(stored);
}

std::int32_t MaxToStored(float max)
{
    // NaN has no integer, so it is stored as 0.
    if (std::isnan(max))
        return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(static_cast<double>(max));
    // Clamping before the cast keeps an out-of-range double, infinity included, from an undefined
    // conversion: +inf gives INT32_MAX. Inside the range, 2.5 gives 2 and 3.5 gives 4.
    if (rounded <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (rounded >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

std::optional<std::int32_t> PortFromStored(std::int32_t stored)
{
    // The range is inclusive: 0 (no port) through kMaxStoredPort.
    if (stored >= 0 && stored <= kMaxStoredPort)
        return stored;
    return std::nullopt;
}

std::optional<std::int32_t> EdgeModeFromStored(std::int32_t stored)
{
    if (stored == 0 || stored == 1)
        return stored;
    return std::nullopt;
}

std::optional<std::int32_t> DebounceFromStored(std::int32_t stored)
{
    // 1000 is accepted; 1001 and any negative value are refused.
    if (stored >= 0 && stored <= kMaxDebounceMs)
        return stored;
    return std::nullopt;
}

TStoredSettings ReadStoredSettings(ISettingsStore& store, const std::string& key, std::string* problem)
{
    TStoredSettings s;
    const bool open = store.OpenKey(key, false);
    // The store's reason is taken whether or not the open succeeded.
    if (problem != nullptr)
        *problem = store.Problem();
    // A key that cannot be opened gives every value empty, with nothing read.
    if (!open)
        return s;
    s.Left = ReadInt(store, "Left");
    s.Top = ReadInt(store, "Top");
    s.Counter = ReadInt(store, "Counter");
    s.Sound = Convert(ReadInt(store, "Sound"), SoundFromStored);
    s.Mul = ReadInt(store, "Mul");
    s.Max = Convert(ReadInt(store, "Max"), MaxFromStored);
    s.ZLow = Convert(ReadInt(store, "ZLow"), ZonePercentFromStored);
    s.ZHi = Convert(ReadInt(store, "ZHi"), ZonePercentFromStored);
    s.CLow = ReadInt(store, "CLow");
    s.CHi = ReadInt(store, "CHi");
    s.COk = ReadInt(store, "COk");
    s.Title = ReadText(store, "Title");
    s.Ro = ReadInt(store, "Ro");
    s.Rc = ReadInt(store, "Rc");
    s.Rt = ReadInt(store, "Rt");
    s.Port = Checked(ReadInt(store, "Port"), PortFromStored);
    s.Alg = Checked(ReadInt(store, "Alg"), EdgeModeFromStored);
    s.Date = ReadText(store, "Date");
    s.Debounce = Checked(ReadInt(store, "Debounce"), DebounceFromStored);
    s.MqttHost = ReadText(store, "MqttHost");
    s.MqttPort = ReadInt(store, "MqttPort");
    // Any non-zero value is true, as for Sound.
    const auto flag = [](std::int32_t v) { return v != 0; };
    s.MqttTls = Convert(ReadInt(store, "MqttTls"), flag);
    s.MqttCaFile = ReadText(store, "MqttCaFile");
    s.MqttUser = ReadText(store, "MqttUser");
    s.MqttPassword = ReadText(store, "MqttPassword");
    s.MqttTopic = ReadText(store, "MqttTopic");
    s.MqttKeyringOnly = Convert(ReadInt(store, "MqttKeyringOnly"), flag);
    s.MqttSeq = ReadText(store, "MqttSeq");
    s.ScoreboardScreen = ReadText(store, "ScoreboardScreen");
    s.ScoreboardLeft = ReadInt(store, "ScoreboardLeft");
    s.ScoreboardTop = ReadInt(store, "ScoreboardTop");
    s.ScoreboardWidth = ReadInt(store, "ScoreboardWidth");
    s.ScoreboardHeight = ReadInt(store, "ScoreboardHeight");
    s.ScoreboardFull = Convert(ReadInt(store, "ScoreboardFull"), flag);
    s.ScoreboardOpen = Convert(ReadInt(store, "ScoreboardOpen"), flag);
    s.StopAfter = ReadInt(store, "StopAfter");
    s.Shifts = ReadText(store, "Shifts");
    s.Target = ReadInt(store, "Target");
    s.ShiftTargets = ReadText(store, "ShiftTargets");
    // Closed only after a successful open; the early return above does not reach this.
    store.CloseKey();
    return s;
}

TStoredSettings ReadStoredSettings(const std::string& key, const TSettingsStoreFactory& makeStore, std::string* problem)
{
    // Cleared first, so a factory that makes no store leaves the problem empty and returns all
    // values empty.
    if (problem != nullptr)
        problem->clear();
    const std::unique_ptr<ISettingsStore> store = makeStore();
    return store ? ReadStoredSettings(*store, key, problem) : TStoredSettings{};
}

namespace {

// The store's reason for a failure, or a general one.
bool Failed(const ISettingsStore& store, std::string* problem)
{
    // Any reason the store left behind wins; the general text is used only when it left none.
    if (problem != nullptr) {
        *problem = store.Problem();
        if (problem->empty())
            *problem = "the settings store refused the values";
    }
    return false;
}

} // namespace

bool WriteStoredSettings(ISettingsStore& store, const std::string& key, const TStoredSettings& values,
                         const std::string& date, std::string* problem)
{
    if (problem != nullptr)
        problem->clear();
    // true creates the key on the first write.
    if (!store.OpenKey(key, true))
        return Failed(store, problem);
    TWriter w(store);
    w.Int("Left", values.Left);
    w.Int("Top", values.Top);
    w.Int("Sound", values.Sound);
    w.Int("Counter", values.Counter);
    // Always written from `date`; values.Date is never used.
    w.Text("Date", date);
    w.Int("Port", values.Port);
    // The float goes through MaxToStored's rounding and clamping first.
    w.Int("Max", values.Max ? std::optional(MaxToStored(*values.Max)) : std::nullopt);
    w.Int("Mul", values.Mul);
    w.Int("ZLow", values.ZLow);
    w.Int("CLow", values.CLow);
    w.Int("ZHi", values.ZHi);
    w.Int("CHi", values.CHi);
    w.Int("COk", values.COk);
    w.Text("Title", values.Title);
    w.Int("Ro", values.Ro);
    w.Int("Rc", values.Rc);
    w.Int("Rt", values.Rt);
    w.Int("Alg", values.Alg);
    w.Int("Debounce", values.Debounce);
    w.Text("MqttHost", values.MqttHost);
    w.Int("MqttPort", values.MqttPort);
    w.Int("MqttTls", values.MqttTls);
    w.Text("MqttCaFile", values.MqttCaFile);
    w.Text("MqttUser", values.MqttUser);
    w.Text("MqttPassword", values.MqttPassword);
    w.Text("MqttTopic", values.MqttTopic);
    w.Int("MqttKeyringOnly", values.MqttKeyringOnly);
    w.Text("MqttSeq", values.MqttSeq);
    w.Text("ScoreboardScreen", values.ScoreboardScreen);
    w.Int("ScoreboardLeft", values.ScoreboardLeft);
    w.Int("ScoreboardTop", values.ScoreboardTop);
    w.Int("ScoreboardWidth", values.ScoreboardWidth);
    w.Int("ScoreboardHeight", values.ScoreboardHeight);
    w.Int("ScoreboardFull", values.ScoreboardFull);
    w.Int("ScoreboardOpen", values.ScoreboardOpen);
    w.Int("StopAfter", values.StopAfter);
    w.Text("Shifts", values.Shifts);
    w.Int("Target", values.Target);
    w.Text("ShiftTargets", values.ShiftTargets);
    // CloseKey runs before Ok() is checked, so the key is closed even when a write failed.
    if (!store.CloseKey() || !w.Ok())
        return Failed(store, problem);
    return true;
}

bool WriteStoredSettings(const std::string& key, const TStoredSettings& values, const std::string& date,
                         const TSettingsStoreFactory& makeStore, std::string* problem)
{
    const std::unique_ptr<ISettingsStore> store = makeStore();
    if (!store) {
        // Without a store, nothing is attempted.
        if (problem != nullptr)
            *problem = "no settings store";
        return false;
    }
    return WriteStoredSettings(*store, key, values, date, problem);
}
