#include "platform/FileSettingsStore.h"

#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const std::string Key = "\\Software\\count";

class FileSettingsStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder.Path() / "count.conf"; }

    // The names of the entries in the folder, to see what a write left behind.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TTempFolder folder;
    TFileSettingsStore store{folder.Path()};
};

TEST_F(FileSettingsStoreTest, IntegersAndTextsSurviveAReopen)
{
    const std::vector<std::string> texts = {"", "plain", "a\\b", "two\nlines", "cr\r\nlf", "x=y", " padded ",
                                            "\\n is not a line feed", "ends with \\"};
    const std::vector<std::int32_t> integers = {INT32_MIN, -1, 0, 1, INT32_MAX};
    ASSERT_TRUE(store.OpenKey(Key, true));
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(store.WriteString("T" + std::to_string(i), texts[i]));
    for (std::size_t i = 0; i < integers.size(); ++i)
        EXPECT_TRUE(store.WriteInteger("I" + std::to_string(i), integers[i]));
    ASSERT_TRUE(store.CloseKey());

    TFileSettingsStore again(folder.Path());
    ASSERT_TRUE(again.OpenKey(Key, false));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto read = again.ReadString("T" + std::to_string(i));
        EXPECT_TRUE(read.Ok());
        EXPECT_EQ(read.Value, texts[i]);
    }
    for (std::size_t i = 0; i < integers.size(); ++i) {
        const auto read = again.ReadInteger("I" + std::to_string(i));
        EXPECT_TRUE(read.Ok());
        EXPECT_EQ(read.Value, integers[i]);
    }
}

TEST_F(FileSettingsStoreTest, OneEscapedLinePerValue)
{
    ASSERT_TRUE(store.OpenKey(Key, true));
    store.WriteInteger("Left", -5);
    store.WriteString("Title", "a\\b\nc\rd");
    store.WriteInteger("Left", 7); // rewriting keeps the place
    ASSERT_TRUE(store.CloseKey());
    EXPECT_EQ(ReadWholeFile(File()), "Left=7\nTitle=a\\\\b\\nc\\rd\n");
}

TEST_F(FileSettingsStoreTest, ReadsHandWrittenLinesByTheRules)
{
    WriteWholeFile(File(), "# comment\n"
                           "; Sound=1\n"
                           "Left=10\n"
                           "  Top =  20 \t\n"
                           "Counter=abc\n"
                           "Mul=4294967295\n"
                           "Max=4294967296\n"
                           "garbled line without an equals sign\n"
                           "=no name\n"
                           "zlow=5\n"
                           "Rc=7\r\n"
                           "Rt=1\n"
                           "Rt=2\n"
                           "Port=+3\n"
                           "CHi=\n"
                           "Title=C:\\temp\\x\n"
                           "Alg=1");
    ASSERT_TRUE(store.OpenKey(Key, false));
    struct Case {
        const char* name;
        TSettingStatus status;
        std::int32_t value;
    };
    const Case cases[] = {
        {"Left", TSettingStatus::Ok, 10},
        {"Top", TSettingStatus::Ok, 20},
        {"Counter", TSettingStatus::WrongType, 0},
        {"Mul", TSettingStatus::Ok, -1},
        {"Max", TSettingStatus::WrongType, 0},
        {"Sound", TSettingStatus::Missing, 0},
        {"ZLow", TSettingStatus::Ok, 5},
        {"Rc", TSettingStatus::Ok, 7},
        {"Rt", TSettingStatus::Ok, 2},
        {"Port", TSettingStatus::WrongType, 0},
        {"CHi", TSettingStatus::WrongType, 0},
        {"Alg", TSettingStatus::Ok, 1},
        {"garbled line without an equals sign", TSettingStatus::Missing, 0},
    };
    for (const Case& c : cases) {
        const auto read = store.ReadInteger(c.name);
        EXPECT_EQ(read.Status, c.status) << c.name;
        if (c.status == TSettingStatus::Ok)
            EXPECT_EQ(read.Value, c.value) << c.name;
    }
    EXPECT_EQ(store.ReadString("Title").Value, "C:\\temp\\x");
    EXPECT_EQ(store.ReadString("Port").Value, "+3");
}

TEST_F(FileSettingsStoreTest, UnreadableContentGivesMissingValuesNotAFailure)
{
    const std::string garbage("\0\xff\xfe\x01Left\0=\x80\x81", 12);
    const std::string oversized(TFileSettingsStore::MaxFileSize + 1, '\n');
    for (const std::string& content : {garbage, oversized, std::string("Left=1") + oversized}) {
        WriteWholeFile(File(), content);
        ASSERT_TRUE(store.OpenKey(Key, false));
        EXPECT_EQ(store.ReadInteger("Left").Status, TSettingStatus::Missing);
        EXPECT_EQ(store.ReadString("Title").Status, TSettingStatus::Missing);
        EXPECT_TRUE(store.CloseKey());
    }
}

TEST_F(FileSettingsStoreTest, AFolderInPlaceOfTheFileDoesNotOpen)
{
    std::filesystem::create_directory(File());
    EXPECT_FALSE(store.OpenKey(Key, false));
    EXPECT_FALSE(store.OpenKey(Key, true));
    EXPECT_FALSE(store.WriteInteger("Left", 1));
}

TEST_F(FileSettingsStoreTest, OpeningWithoutCreatingLeavesNoFile)
{
    EXPECT_FALSE(store.OpenKey(Key, false));
    EXPECT_FALSE(store.WriteInteger("Left", 1));
    EXPECT_EQ(store.ReadInteger("Left").Status, TSettingStatus::Missing);
    EXPECT_TRUE(store.CloseKey());
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(FileSettingsStoreTest, CreatingMakesTheMissingFolders)
{
    const auto nested = folder.Path() / "a" / "b";
    {
        TFileSettingsStore deep(nested);
        ASSERT_TRUE(deep.OpenKey(Key, true));
        EXPECT_TRUE(deep.WriteInteger("Left", 3));
    } // the destructor closes the key and writes the file
    EXPECT_EQ(ReadWholeFile(nested / "count.conf"), "Left=3\n");
}

TEST_F(FileSettingsStoreTest, BadNamesAreRefused)
{
    ASSERT_TRUE(store.OpenKey(Key, true));
    for (const char* name : {"", "a=b", "two\nlines", "#comment", " padded"})
        EXPECT_FALSE(store.WriteInteger(name, 1)) << name;
}

TEST_F(FileSettingsStoreTest, AFailedWriteLeavesTheOldFileWhole)
{
    using TStage = TAtomicWriteFault::TStage;
    const std::string old = "Left=1\nTitle=old\n";
    const TAtomicWriteFault faults[] = {
        {TStage::Write, 0, false}, {TStage::Write, 5, false}, {TStage::Flush, 0, false},
        {TStage::Rename, 0, false}, {TStage::Write, 5, true}, {TStage::Rename, 0, true},
    };
    for (const TAtomicWriteFault& fault : faults) {
        SCOPED_TRACE(testing::Message() << "stage " << static_cast<int>(fault.Stage) << " crash " << fault.Crash);
        std::filesystem::remove_all(folder.Path());
        std::filesystem::create_directories(folder.Path());
        WriteWholeFile(File(), old);

        store.SetWriteFault(fault);
        ASSERT_TRUE(store.OpenKey(Key, true));
        store.WriteInteger("Left", 2);
        store.WriteString("Title", "a much longer new title than before");
        EXPECT_FALSE(store.CloseKey());

        EXPECT_EQ(ReadWholeFile(File()), old);
        EXPECT_EQ(FolderEntries().size(), fault.Crash ? 2u : 1u); // a crash leaves its temporary file
        TFileSettingsStore next(folder.Path());
        ASSERT_TRUE(next.OpenKey(Key, false));
        EXPECT_EQ(next.ReadInteger("Left").Value, 1);

        // The next write after the fault goes through.
        store.SetWriteFault(std::nullopt);
        ASSERT_TRUE(store.OpenKey(Key, true));
        store.WriteInteger("Left", 2);
        EXPECT_TRUE(store.CloseKey());
        EXPECT_EQ(ReadWholeFile(File()), "Left=2\nTitle=old\n");
    }
}

TEST_F(FileSettingsStoreTest, EachKeyHasAFileNamedAfterItsLastPart)
{
    EXPECT_EQ(store.FileOfKey("\\Software\\count"), folder.Path() / "count.conf");
    EXPECT_EQ(store.FileOfKey("count"), folder.Path() / "count.conf");
    for (const char* bad : {"", "\\Software\\", "\\Software\\..", "\\Software\\."})
        EXPECT_TRUE(store.FileOfKey(bad).empty()) << bad;
    EXPECT_TRUE(TFileSettingsStore({}).FileOfKey(Key).empty());
}

#ifndef _WIN32
// XDG paths are POSIX paths.
TEST(FileSettingsStoreFolder, FollowsTheXdgRules)
{
    EXPECT_EQ(TFileSettingsStore::ConfigFolder("/x/cfg", "/home/u"), "/x/cfg");
    EXPECT_EQ(TFileSettingsStore::ConfigFolder(nullptr, "/home/u"), "/home/u/.config");
    EXPECT_EQ(TFileSettingsStore::ConfigFolder("", "/home/u"), "/home/u/.config");
    EXPECT_EQ(TFileSettingsStore::ConfigFolder("relative/cfg", "/home/u"), "/home/u/.config");
    EXPECT_TRUE(TFileSettingsStore::ConfigFolder(nullptr, nullptr).empty());
    EXPECT_TRUE(TFileSettingsStore::ConfigFolder(nullptr, "").empty());
}
#endif

} // namespace
