/*
 * Tests that program settings written through a store come back the same when read, and that any
 * bad or missing value costs only itself. Sample fills every value but the date, which each write
 * takes as its own argument. ReadNames lists the values a read produced, and AllBut gives the list
 * expected when one value is lost. The file tests give every read and write a fresh file store
 * over one temporary folder, and the rest use an in-memory store whose data they can change or
 * make fail.
 */
#include "app/TStoredSettings.h"

#include "platform/settings/TFileSettingsStore.h"
#include "tests/fakes/MemorySettingsStore.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// SettingsKeyFor maps a program named count to this key (see the last test), and the file store
// keeps it in count.conf.
const std::string Key = "\\Software\\count";

// The names in the order they are written.
const std::vector<std::string> WriteOrder = {"Left", "Top",  "Sound", "Counter", "Date",    "Port", "Max",
                                             "Mul",  "ZLow", "CLow",  "ZHi",     "CHi",     "COk",  "Title",
                                             "Ro",   "Rc",   "Rt",    "Alg",     "Debounce"};

// Chosen to be awkward: a negative position, a system colour with the high bit set, and a title
// with a backslash and a newline that a one-line-per-value file must keep intact.
TStoredSettings Sample()
{
    TStoredSettings s;
    s.Left = -300;
    s.Top = 1200;
    s.Counter = 1234;
    s.Sound = false;
    s.Mul = 60000;
    s.Max = 2500.0f;
    s.ZLow = 20;
    s.ZHi = 255;
    s.CLow = clBlue;
    s.CHi = clWindowFrame; // a system colour: the high bit set
    s.COk = clGreen;
    s.Title = "Teile/h \\ Linie 2\nB";
    s.Ro = 0;
    s.Rc = 50;
    s.Rt = 15;
    s.Port = 3;
    s.Alg = 1;
    s.Debounce = 20;
    return s;
}

void ExpectSame(const TStoredSettings& a, const TStoredSettings& b)
{
    EXPECT_EQ(a.Left, b.Left);
    EXPECT_EQ(a.Top, b.Top);
    EXPECT_EQ(a.Counter, b.Counter);
    EXPECT_EQ(a.Sound, b.Sound);
    EXPECT_EQ(a.Mul, b.Mul);
    EXPECT_EQ(a.Max, b.Max);
    EXPECT_EQ(a.ZLow, b.ZLow);
    EXPECT_EQ(a.ZHi, b.ZHi);
    EXPECT_EQ(a.CLow, b.CLow);
    EXPECT_EQ(a.CHi, b.CHi);
    EXPECT_EQ(a.COk, b.COk);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.Ro, b.Ro);
    EXPECT_EQ(a.Rc, b.Rc);
    EXPECT_EQ(a.Rt, b.Rt);
    EXPECT_EQ(a.Port, b.Port);
    EXPECT_EQ(a.Alg, b.Alg);
    EXPECT_EQ(a.Debounce, b.Debounce);
    EXPECT_EQ(a.Date, b.Date);
}

// Which values of `s` were read, by name.
std::vector<std::string> ReadNames(const TStoredSettings& s)
{
    // This table fixes the order of ReadNames, so every list compared with AllBut comes out in the
    // same order.
    const std::pair<const char*, bool> present[] = {
        {"Left", s.Left.has_value()},   {"Top", s.Top.has_value()}, {"Counter", s.Counter.has_value()},
        {"Sound", s.Sound.has_value()}, {"Mul", s.Mul.has_value()}, {"Max", s.Max.has_value()},
        {"ZLow", s.ZLow.has_value()},   {"ZHi", s.ZHi.has_value()}, {"CLow", s.CLow.has_value()},
        {"CHi", s.CHi.has_value()},     {"COk", s.COk.has_value()}, {"Title", s.Title.has_value()},
        {"Ro", s.Ro.has_value()},       {"Rc", s.Rc.has_value()},   {"Rt", s.Rt.has_value()},
        {"Port", s.Port.has_value()},   {"Alg", s.Alg.has_value()}, {"Debounce", s.Debounce.has_value()},
        {"Date", s.Date.has_value()},
    };
    std::vector<std::string> names;
    for (const auto& [name, read] : present)
        if (read)
            names.push_back(name);
    return names;
}

// Sample leaves Date unset, and Date is last in the table, so appending it gives exactly what a
// full read lists. Dropping one name leaves 18.
std::vector<std::string> AllBut(const std::string& left)
{
    std::vector<std::string> names = ReadNames(Sample());
    names.push_back("Date");
    std::erase(names, left);
    return names;
}

// Splits at '\n' only, with no '\r' stripped. "a\nb\n" gives {"a", "b"}: the final newline adds no
// empty line, but an empty line in the middle stays as "".
std::vector<std::string> Lines(const std::string& content)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < content.size();) {
        const auto eol = content.find('\n', at);
        lines.push_back(content.substr(at, eol - at));
        at = eol == std::string::npos ? content.size() : eol + 1;
    }
    return lines;
}

class StoredSettingsFileTest : public ::testing::Test {
protected:
    // A new store on each call, so each read or write opens the folder again, as a restarted
    // program would.
    TSettingsStoreFactory Files()
    {
        return [this] { return std::make_unique<TFileSettingsStore>(folder.Path()); };
    }
    std::filesystem::path File() const { return folder.Path() / "count.conf"; }

    TTempFolder folder;
};

TEST_F(StoredSettingsFileTest, AllEighteenValuesSurviveARestart)
{
    ASSERT_TRUE(WriteStoredSettings(Key, Sample(), "11.12.2026", Files()));
    TStoredSettings expected = Sample();
    expected.Date = "11.12.2026";
    ExpectSame(ReadStoredSettings(Key, Files()), expected);

    // One line per value, in the order written.
    std::vector<std::string> names;
    // A line without '=' yields the whole line. A literal newline in Title would add a line here
    // and break the comparison.
    for (const std::string& line : Lines(ReadWholeFile(File())))
        names.push_back(line.substr(0, line.find('=')));
    EXPECT_EQ(names, WriteOrder);
}

TEST_F(StoredSettingsFileTest, ABadLineCostsOnlyItsOwnValue)
{
    ASSERT_TRUE(WriteStoredSettings(Key, Sample(), "d", Files()));
    const std::vector<std::string> good = Lines(ReadWholeFile(File()));
    // Index i stands for both the file line and WriteOrder[i]; this relies on one line per value
    // in write order, as the previous test checks.
    for (std::size_t i = 0; i < good.size(); ++i) {
        const std::string name = WriteOrder[i];
        // "x1" is a valid text, so for the two text values only the emptied line is tried.
        const bool text = name == "Title" || name == "Date"; // any text reads as a text
        // a garbled line, a text where an integer belongs, the line gone
        for (const std::string& replacement : {std::string("garbled"), name + "=x1", std::string()}) {
            if (text && !replacement.empty())
                continue;
            SCOPED_TRACE(name + " -> '" + replacement + "'");
            std::string content;
            for (std::size_t j = 0; j < good.size(); ++j)
                content += (j == i ? replacement : good[j]) + "\n";
            WriteWholeFile(File(), content);
            EXPECT_EQ(ReadNames(ReadStoredSettings(Key, Files())), AllBut(name));
        }
    }
}

TEST_F(StoredSettingsFileTest, AnUnreadableFileReadsAsAllMissing)
{
    // The explicit length of 16 keeps the embedded zero bytes, which a plain char pointer would
    // stop at. The literal is split so that the \x7f escape does not swallow the hex digits after
    // it.
    WriteWholeFile(File(), std::string("\x7f"
                                       "ELF\0\0\x01\x02=\xff\xfe\n\n==\r\n",
                                       16));
    EXPECT_TRUE(ReadNames(ReadStoredSettings(Key, Files())).empty());
}

TEST_F(StoredSettingsFileTest, ARenamedProgramStartsFromDefaultsAndLeavesTheOldFile)
{
    // "/opt/line/count" maps to the same key as Key, so this writes count.conf.
    ASSERT_TRUE(WriteStoredSettings(SettingsKeyFor("/opt/line/count"), Sample(), "d", Files()));
    const std::string before = ReadWholeFile(File());

    // A different key finds nothing, the read creates no file for it, and the old file stays byte
    // for byte as it was.
    EXPECT_TRUE(ReadNames(ReadStoredSettings(SettingsKeyFor("/opt/line/count2"), Files())).empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "count2.conf"));
    EXPECT_EQ(ReadWholeFile(File()), before);
}

TEST(StoredSettings, EachValueMissingOrMistypedKeepsOnlyItselfEmpty)
{
    for (const std::string& name : WriteOrder) {
        for (const bool mistyped : {false, true}) {
            SCOPED_TRACE(name + (mistyped ? " mistyped" : " missing"));
            TMemorySettings data;
            TMemorySettingsStore store(data);
            ASSERT_TRUE(WriteStoredSettings(store, Key, Sample(), "d"));
            auto& values = data.Keys[Key];
            // A missing value is erased. A mistyped one swaps its kind: a stored text becomes the
            // integer 7, and any integer becomes the text "7".
            if (!mistyped)
                values.erase(name);
            else if (std::holds_alternative<std::string>(values[name]))
                values[name] = 7;
            else
                values[name] = std::string("7");
            EXPECT_EQ(ReadNames(ReadStoredSettings(store, Key)), AllBut(name));
        }
    }
}

TEST(StoredSettings, StoredIntegersAreReadByTheRules)
{
    TMemorySettings data;
    // ZLow keeps its low byte (286 = 256 + 30 gives 30, and -1 gives 255), any nonzero Sound is
    // true, and Alg accepts only the two edge modes.
    data.Keys[Key] = {{"ZLow", 286}, {"ZHi", -1}, {"Sound", 5}, {"Max", 12345}, {"Alg", 2}, {"Debounce", 1001}};
    TMemorySettingsStore store(data);
    const TStoredSettings s = ReadStoredSettings(store, Key);
    EXPECT_FALSE(s.Debounce.has_value()); // above 1000 ms: as if missing
    // Only 0 to 1000 inclusive is accepted.
    for (const auto& [stored, read] : std::vector<std::pair<std::int32_t, std::optional<std::int32_t>>>{
             {-1, std::nullopt}, {0, 0}, {1000, 1000}, {1001, std::nullopt}, {INT32_MIN, std::nullopt}})
        EXPECT_EQ(DebounceFromStored(stored), read) << stored;
    EXPECT_EQ(s.ZLow, 30);
    EXPECT_EQ(s.ZHi, 255);
    EXPECT_EQ(s.Sound, true);
    EXPECT_EQ(s.Max, 12345.0f);
    EXPECT_FALSE(s.Alg.has_value()); // neither edge mode: the default stands

    // Writing back stores the cleaned values: Sound 5 becomes 1, and ZLow 286 becomes 30.
    data.Written.clear();
    ASSERT_TRUE(WriteStoredSettings(store, Key, s, "d"));
    EXPECT_EQ(std::get<std::int32_t>(data.Keys[Key]["Sound"]), 1);
    EXPECT_EQ(std::get<std::int32_t>(data.Keys[Key]["ZLow"]), 30);
}

TEST(StoredSettings, APortOutsideTheMenuCountsAsMissing)
{
    // Unlike ZLow, Port is not cut to its low byte: only 0 to 16 is read, so 261 is missing rather
    // than 5.
    const std::pair<std::int32_t, std::optional<std::int32_t>> cases[] = {
        {0, 0},
        {1, 1},
        {16, 16},
        {17, std::nullopt},
        {261, std::nullopt}, // 261: low byte 5
        {-1, std::nullopt},
        {INT32_MIN, std::nullopt},
        {INT32_MAX, std::nullopt},
    };
    for (const auto& [stored, port] : cases) {
        TMemorySettings data;
        data.Keys[Key] = {{"Port", stored}};
        TMemorySettingsStore store(data);
        EXPECT_EQ(ReadStoredSettings(store, Key).Port, port) << stored;
    }
}

TEST(StoredSettings, MaxIsStoredAsTheNearestInteger)
{
    // Halves round to even (2.5 gives 2, 3.5 gives 4), values out of range saturate, NaN gives 0,
    // and 2147483520, the largest float below 2^31, passes through exactly.
    const std::pair<float, std::int32_t> cases[] = {
        {10000.0f, 10000},   {10000.4f, 10000},  {2.5f, 2},
        {3.5f, 4},           {-2.5f, -2},        {1e20f, INT32_MAX},
        {-1e20f, INT32_MIN}, {std::nanf(""), 0}, {2147483520.0f, 2147483520},
    };
    for (const auto& [max, stored] : cases)
        EXPECT_EQ(MaxToStored(max), stored) << max;
}

// Each store the factory makes shares data, so the test can count writes and open handles across
// every call.
TEST(StoredSettings, WritesInOrderAndFreesTheStoreWhateverHappens)
{
    TMemorySettings data;
    const TSettingsStoreFactory memory = [&] { return std::make_unique<TMemorySettingsStore>(data); };

    EXPECT_TRUE(ReadNames(ReadStoredSettings(Key, memory)).empty());
    EXPECT_TRUE(data.Keys.empty()); // reading never creates the key

    ASSERT_TRUE(WriteStoredSettings(Key, Sample(), "d", memory));
    EXPECT_EQ(data.Written, WriteOrder);

    // A failing write or a failing open both make the writer return false, and after a failed open
    // the read finds nothing and nothing was written.
    data.FailWrites = true;
    data.Written.clear();
    EXPECT_FALSE(WriteStoredSettings(Key, Sample(), "d", memory));
    data.FailWrites = false;
    data.FailOpen = true;
    EXPECT_FALSE(WriteStoredSettings(Key, Sample(), "d", memory));
    EXPECT_TRUE(ReadNames(ReadStoredSettings(Key, memory)).empty());
    EXPECT_TRUE(data.Written.empty());

    // Every store and key opened above was released, the failing cases included. A factory that
    // gives null makes the write fail without any store to open.
    EXPECT_EQ(data.LiveStores, 0);
    EXPECT_EQ(data.OpenKeys, 0);
    EXPECT_FALSE(WriteStoredSettings(Key, Sample(), "d", [] { return nullptr; }));
}

TEST(StoredSettings, TheKeyIsNamedAfterTheProgramFile)
{
    // The directory is dropped at either kind of separator, and a final .exe is dropped in either
    // case. Other dots, a leading dot and bytes that are not UTF-8 are kept as they stand.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Tools\\count.exe", "\\Software\\count"},
        {"/usr/local/bin/piececount", "\\Software\\piececount"},
        {"/opt/my.tool.exe", "\\Software\\my.tool"},
        {"/opt/.hidden", "\\Software\\.hidden"},
        {"count.EXE", "\\Software\\count"},
        {"/opt/Z\xe4hler \xff/co\xffunt", "\\Software\\co\xffunt"}, // bytes, not UTF-8
    };
    for (const auto& [path, key] : cases)
        EXPECT_EQ(SettingsKeyFor(path), key) << path;
}

} // namespace
