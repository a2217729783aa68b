#include "app/mainwindow/TProtocolLocation.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The rule on its own, with the places that can be written given.
TEST(ProtocolLocation, BesideTheProgramElseInTheDataFolder)
{
    const fs::path exe = fs::path("opt") / "pc" / "piececount.exe";
    const fs::path data = fs::path("home") / "ann" / "data";
    const fs::path beside = fs::path("opt") / "pc" / "piececount.txt";
    const fs::path inData = data / "piececount" / "piececount.txt";
    struct Case {
        std::set<fs::path> writable;
        fs::path dataFolder;
        fs::path chosen;
    };
    const Case cases[] = {
        {{beside, inData}, data, beside}, {{beside}, data, beside},
        {{inData}, data, inData},         {{}, data, beside}, // neither: the lines are lost beside the program
        {{}, fs::path(), beside},                             // no data folder known
    };
    for (const Case& c : cases) {
        std::vector<fs::path> asked;
        const fs::path chosen = TProtocolLocation::Choose(exe, c.dataFolder, [&](const fs::path& file) {
            asked.push_back(file);
            return c.writable.count(file) > 0;
        });
        EXPECT_EQ(chosen, c.chosen) << c.writable.size();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), beside);
    }
    // A program without an extension.
    EXPECT_EQ(TProtocolLocation::InDataFolder(fs::path("usr") / "bin" / "piececount", data), inData);
}

// The same with real folders. An executable below a plain file stands for a
// folder that cannot be written: not even the superuser makes folders there.
class ProtocolLocationOnDisk : public ::testing::Test {
protected:
    void SetUp() override { WriteWholeFile(blocker, "not a folder"); }

    fs::path Choose(const fs::path& exe, const fs::path& data) { return TProtocolLocation::Choose(exe, data); }

    TTempFolder dir;
    const fs::path blocker = dir.Path() / "blocker";
    const fs::path data = dir.Path() / "data";
};

TEST_F(ProtocolLocationOnDisk, WritableProgramFolderKeepsTheProtocolBesideIt)
{
    fs::create_directories(dir.Path() / "bin");
    EXPECT_EQ(Choose(dir.Path() / "bin" / "count", data), dir.Path() / "bin" / "count.txt");
    // Nothing is left behind by the test, and the data folder is not touched.
    EXPECT_TRUE(fs::is_empty(dir.Path() / "bin"));
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(ProtocolLocationOnDisk, ReadOnlyProgramFolderMovesItToTheDataFolder)
{
    const fs::path chosen = Choose(blocker / "bin" / "count", data);
    EXPECT_EQ(chosen, data / "count" / "count.txt");
    // Its folder is made, the file is not: it comes with the first line.
    EXPECT_TRUE(fs::is_directory(data / "count"));
    EXPECT_TRUE(fs::is_empty(data / "count"));
}

TEST_F(ProtocolLocationOnDisk, NeitherWritableStaysBesideTheProgram)
{
    EXPECT_EQ(Choose(blocker / "bin" / "count", blocker / "data"), blocker / "bin" / "count.txt");
}

TEST_F(ProtocolLocationOnDisk, ExistingProtocolIsAppendedToUnchanged)
{
    const fs::path file = dir.Path() / "count.txt";
    WriteWholeFile(file, "17\tSTART\r\n");
    EXPECT_TRUE(TProtocolLocation::CanWrite(file));
    EXPECT_EQ(ReadWholeFile(file), "17\tSTART\r\n");
    // A folder in the file's place cannot take lines.
    fs::create_directories(dir.Path() / "taken.txt");
    EXPECT_FALSE(TProtocolLocation::CanWrite(dir.Path() / "taken.txt"));
}

#ifndef _WIN32
TEST_F(ProtocolLocationOnDisk, FolderWithoutWritePermission)
{
    const fs::path bin = dir.Path() / "readonly";
    fs::create_directories(bin);
    fs::permissions(bin, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(bin.c_str(), W_OK) == 0) {
        fs::permissions(bin, fs::perms::owner_all);
        GTEST_SKIP() << "the superuser writes anywhere";
    }
    const fs::path chosen = Choose(bin / "count", data);
    fs::permissions(bin, fs::perms::owner_all);
    EXPECT_EQ(chosen, data / "count" / "count.txt");
}
#endif

} // namespace
