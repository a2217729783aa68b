/*
 * Tests for TFileSettingsStore, which keeps the values of a key as name=value lines in one file in
 * a folder, named after the key's last part. A key is opened with OpenKey, read and written
 * through the Read and Write methods, and saved on CloseKey or when the store is destroyed. The
 * tests cover the escaping and parsing rules, size limits, and write failures injected through
 * SetWriteFault. They also cover removal of stale temporary files and refusal of anything but a
 * regular file. The fixture gives every test an empty temporary folder with a store over it, and
 * File and FolderEntries show what reached the disk.
 */
#include "platform/settings/TFileSettingsStore.h"
#include "platform/files/UserConfigFolder.h"

#include "tests/platform/HostileFiles.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <optional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Only the part after the last backslash names the file, so this key maps to count.conf.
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
    // Declared after folder so that the folder exists, and its path is set, before the store is
    // built from it.
    TFileSettingsStore store{folder.Path()};
};

TEST_F(FileSettingsStoreTest, IntegersAndTextsSurviveAReopen)
{
    // Texts with every character the store must escape, an empty one and padding that must not be
    // trimmed, plus the extremes of int32.
    const std::vector<std::string> texts = {
        "", "plain", "a\\b", "two\nlines", "cr\r\nlf", "x=y", " padded ", "\\n is not a line feed", "ends with \\"};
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
    // Escaping traced: a\b, a newline and a CR become a\\b, \n and \r on one line. Rewriting Left
    // keeps it first instead of moving it after Title.
    store.WriteInteger("Left", 7); // rewriting keeps the place
    ASSERT_TRUE(store.CloseKey());
    EXPECT_EQ(ReadWholeFile(File()), "Left=7\nTitle=a\\\\b\\nc\\rd\n");
}

TEST_F(FileSettingsStoreTest, ReadsHandWrittenLinesByTheRules)
{
    // Hand-written rules shown below: lines starting with # or ; are skipped, and lines without a
    // name or an equals sign are ignored. Spaces around names and values are trimmed, and names
    // match without regard to case (zlow, ZLow). The last of two equal names wins, a trailing CR
    // is dropped, and a final line without a newline is still read.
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
        if (c.status == TSettingStatus::Ok) {
            EXPECT_EQ(read.Value, c.value) << c.name;
        }
    }
    // Backslashes in a hand-written value come back as they were typed.
    EXPECT_EQ(store.ReadString("Title").Value, "C:\\temp\\x");
    EXPECT_EQ(store.ReadString("Port").Value, "+3");
}

TEST_F(FileSettingsStoreTest, UnreadableContentGivesMissingValuesNotAFailure)
{
    // Twelve bytes holding NULs and high bytes; like the file of MaxFileSize + 1 newlines, it
    // opens but yields no values.
    const std::string garbage("\0\xff\xfe\x01Left\0=\x80\x81", 12);
    const std::string oversized(TFileSettingsStore::MaxFileSize + 1, '\n');
    for (const std::string& content : {garbage, oversized}) {
        WriteWholeFile(File(), content);
        ASSERT_TRUE(store.OpenKey(Key, false));
        EXPECT_EQ(store.ReadInteger("Left").Status, TSettingStatus::Missing);
        EXPECT_EQ(store.ReadString("Title").Status, TSettingStatus::Missing);
        EXPECT_TRUE(store.CloseKey());
    }
}

// A file too large to be read whole gives the values of its lines, however
// far down they are, but is never written over: it is kept as it is, and
// Problem says why.
TEST_F(FileSettingsStoreTest, AFileTooLargeToReadWholeGivesItsValuesAndIsKept)
{
    // One byte past the limit once "Long=" is counted, so this line is skipped rather than kept.
    const std::string longLine = "Long=" + std::string(TFileSettingsStore::MaxLineBytes, 'y') + "\n";
    std::string many;
    // Filler lines up to twice MaxFileSize, for the cases that need more names than are kept.
    for (int i = 0; many.size() < 2 * TFileSettingsStore::MaxFileSize; ++i)
        many += "k" + std::to_string(i) + "=" + std::string(40, 'v') + "\n";
    const struct {
        const char* what;
        std::string content;
        std::optional<std::int32_t> counter;
    } files[] = {
        {"comments, then the count",
         "\xEF\xBB\xBF"
         "Left=5\r\n" +
             std::string(3 << 20, '#') + "\nCounter=4242\n",
         4242},
        {"a count given twice, the last one counts", "Counter=1\n" + many + "counter = 4242\n", 4242},
        {"a line too long to keep", longLine + "Left=5\n" + std::string(2 << 20, '\n') + "Counter=4242", 4242},
        {"more values than are kept: a new name past them is dropped",
         many + "Counter=" + std::string(60, '0') + "4242\n", std::nullopt},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        // Each content is larger than MaxFileSize, so every case takes the path that reads the
        // file line by line.
        ASSERT_GT(file.content.size(), TFileSettingsStore::MaxFileSize);
        WriteWholeFile(File(), file.content);
        ASSERT_TRUE(store.OpenKey(Key, false));
        EXPECT_NE(store.Problem().find("cannot be read whole"), std::string::npos) << store.Problem();
        const auto counter = store.ReadInteger("Counter");
        EXPECT_EQ(counter.Ok() ? std::optional(counter.Value) : std::nullopt, file.counter);
        EXPECT_EQ(store.ReadString("Long").Status, TSettingStatus::Missing);
        if (file.content.find("Left=5") != std::string::npos) {
            EXPECT_EQ(store.ReadInteger("Left").Value, 5);
        }
        // A key opened without creating writes nothing, so closing it succeeds even though the
        // file cannot be saved.
        EXPECT_TRUE(store.CloseKey()) << "reading writes nothing";

        ASSERT_TRUE(store.OpenKey(Key, true));
        EXPECT_TRUE(store.WriteInteger("Counter", 4243));
        // The write is refused at CloseKey: the file stays byte for byte as it was, and no
        // temporary file is left beside it.
        EXPECT_FALSE(store.CloseKey());
        EXPECT_NE(store.Problem().find("cannot be read whole"), std::string::npos) << store.Problem();
        EXPECT_TRUE(ReadWholeFile(File()) == file.content) << "kept as it was";
        EXPECT_EQ(FolderEntries().size(), 1u);
    }
}

TEST_F(FileSettingsStoreTest, AFolderInPlaceOfTheFileDoesNotOpen)
{
    // A directory at the file's path fails both kinds of OpenKey, and writes are refused after
    // that.
    std::filesystem::create_directory(File());
    EXPECT_FALSE(store.OpenKey(Key, false));
    EXPECT_FALSE(store.OpenKey(Key, true));
    EXPECT_FALSE(store.WriteInteger("Left", 1));
}

TEST_F(FileSettingsStoreTest, OpeningWithoutCreatingLeavesNoFile)
{
    // Opening without creating fails on a missing file; later writes fail, reads give Missing, and
    // CloseKey still returns true, all without creating a file.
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
        // The folders a and b do not exist; opening with create makes them.
        TFileSettingsStore deep(nested);
        ASSERT_TRUE(deep.OpenKey(Key, true));
        EXPECT_TRUE(deep.WriteInteger("Left", 3));
    } // the destructor closes the key and writes the file
    EXPECT_EQ(ReadWholeFile(nested / "count.conf"), "Left=3\n");
}

TEST_F(FileSettingsStoreTest, BadNamesAreRefused)
{
    ASSERT_TRUE(store.OpenKey(Key, true));
    // Refused names: empty, holding = or a newline, starting with # (read as a comment), or
    // starting with a space (trimmed away on read).
    for (const char* name : {"", "a=b", "two\nlines", "#comment", " padded"})
        EXPECT_FALSE(store.WriteInteger(name, 1)) << name;
}

TEST_F(FileSettingsStoreTest, AFailedWriteLeavesTheOldFileWhole)
{
    using TStage = TAtomicWriteFault::TStage;
    const std::string old = "Left=1\nTitle=old\n";
    // Each fault names a stage, a number and whether it crashes; only crashing faults leave their
    // temporary file.
    const TAtomicWriteFault faults[] = {
        {TStage::Write, 0, false},  {TStage::Write, 5, false}, {TStage::Flush, 0, false},
        {TStage::Rename, 0, false}, {TStage::Write, 5, true},  {TStage::Rename, 0, true},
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

        // The old file stays whole whatever the stage, and a fresh store still reads Left=1.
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
        // Title=old shows that the failed write's new title was not carried over; the reopened key
        // was read again from disk.
        EXPECT_EQ(ReadWholeFile(File()), "Left=2\nTitle=old\n");
    }
}

TEST_F(FileSettingsStoreTest, EachKeyHasAFileNamedAfterItsLastPart)
{
    // A bare name maps the same way as a full key path.
    EXPECT_EQ(store.FileOfKey("\\Software\\count"), folder.Path() / "count.conf");
    EXPECT_EQ(store.FileOfKey("count"), folder.Path() / "count.conf");
    // Keys with an empty, "." or ".." last part, and a store with no folder, give an empty path.
    for (const char* bad : {"", "\\Software\\", "\\Software\\..", "\\Software\\."})
        EXPECT_TRUE(store.FileOfKey(bad).empty()) << bad;
    EXPECT_TRUE(TFileSettingsStore({}).FileOfKey(Key).empty());
}

TEST_F(FileSettingsStoreTest, AByteOrderMarkIsSkipped)
{
    WriteWholeFile(File(), "\xEF\xBB\xBFLeft=5\r\nTop=6\r\n");
    ASSERT_TRUE(store.OpenKey(Key, false));
    EXPECT_EQ(store.ReadInteger("Left").Value, 5);
    EXPECT_EQ(store.ReadInteger("Top").Value, 6);
    EXPECT_TRUE(store.WriteInteger("Top", 7));
    ASSERT_TRUE(store.CloseKey());
    // On writing, the byte order mark is dropped and CR LF lines come back as plain LF.
    EXPECT_EQ(ReadWholeFile(File()), "Left=5\nTop=7\n");
}

// A file of 100,000 values: every name is found without scanning the others,
// and a write keeps the values it wrote and only MaxKeptBytes of the others.
TEST_F(FileSettingsStoreTest, AHugeFileIsReadWholeAndShrinksOnTheNextWrite)
{
    std::string content;
    for (int i = 0; i < 100000; ++i)
        content += "k" + std::to_string(i) + "=" + std::to_string(i % 10) + "\n";
    content += "Port=3\n";
    ASSERT_LE(content.size(), TFileSettingsStore::MaxFileSize);
    WriteWholeFile(File(), content);

    ASSERT_TRUE(store.OpenKey(Key, true));
    EXPECT_EQ(store.ReadInteger("k0").Value, 0);
    EXPECT_EQ(store.ReadInteger("K99998").Value, 8);
    EXPECT_EQ(store.ReadInteger("port").Value, 3);
    EXPECT_TRUE(store.WriteInteger("Port", 4));
    EXPECT_TRUE(store.WriteInteger("Left", 1));
    ASSERT_TRUE(store.CloseKey());

    const std::string written = ReadWholeFile(File());
    // Kept text is capped at MaxKeptBytes, plus room for the values written. The first lines stay
    // in order, Port=4 and Left=1 follow, and k99999 is cut.
    EXPECT_LE(written.size(), TFileSettingsStore::MaxKeptBytes + 20);
    EXPECT_EQ(written.substr(0, 12), "k0=0\nk1=1\nk2"); // the first ones are kept, in order
    EXPECT_NE(written.find("\nPort=4\nLeft=1\n"), std::string::npos);
    EXPECT_EQ(written.find("k99999="), std::string::npos);

    // The values written stay however many others there are.
    ASSERT_TRUE(store.OpenKey(Key, false));
    EXPECT_EQ(store.ReadInteger("Port").Value, 4);
    EXPECT_EQ(store.ReadInteger("Left").Value, 1);
}

TEST_F(FileSettingsStoreTest, OnlyStaleTemporaryFilesOfTheKeysFileAreRemoved)
{
    using namespace std::chrono_literals;
    const auto now = std::filesystem::file_time_type::clock::now();
    const struct {
        const char* name;
        std::filesystem::file_time_type modified;
        bool removed;
    } cases[] = {
        {".count.conf.0123456789abcdef.tmp", now - 2h, true},
        {".count.conf.fedcba9876543210.tmp", now - 61s, true},
        {".count.conf.00000000000000aa.tmp", now, false},      // a write going on elsewhere
        {".count.conf.0123456789ABCDEE.tmp", now - 2h, false}, // not a name of ours
        {".count.conf.0123456789abcde.tmp", now - 2h, false},  // one digit short
        {".other.conf.0123456789abcdef.tmp", now - 2h, false}, // another key's
        {"count.conf.0123456789abcdef.tmp", now - 2h, false},
        {".count.conf.0123456789abcdef.tmp.keep", now - 2h, false},
    };
    for (const auto& c : cases) {
        WriteWholeFile(folder.Path() / c.name, "x");
        std::filesystem::last_write_time(folder.Path() / c.name, c.modified);
    }
    WriteWholeFile(File(), "Left=1\n");
    // A read-only open is enough to remove them.
    ASSERT_TRUE(store.OpenKey(Key, false));
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(folder.Path() / c.name), !c.removed) << c.name;
    EXPECT_EQ(store.ReadInteger("Left").Value, 1);
}

TEST_F(FileSettingsStoreTest, ACrashedWritesLeftoverGoesAtTheNextStart)
{
    WriteWholeFile(File(), "Left=1\n");
    store.SetWriteFault(TAtomicWriteFault{TAtomicWriteFault::TStage::Rename, 0, true});
    ASSERT_TRUE(store.OpenKey(Key, true));
    store.WriteInteger("Left", 2);
    EXPECT_FALSE(store.CloseKey());
    // The crash at rename left one temporary file; it is aged an hour so that the next start
    // counts it as stale.
    ASSERT_EQ(FolderEntries().size(), 2u);
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        std::filesystem::last_write_time(entry.path(),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    // Another start of the program, in another process.
    TFileSettingsStore next(folder.Path());
    ASSERT_TRUE(next.OpenKey(Key, false));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"count.conf"});
}

#ifndef _WIN32
// XDG paths are POSIX paths.
TEST(FileSettingsStoreFolder, FollowsTheXdgRules)
{
    // An absolute XDG_CONFIG_HOME is used as is; a missing, empty or relative one falls back to
    // the home folder's .config, and without a home folder there is none.
    EXPECT_EQ(ConfigFolderFor("/x/cfg", "/home/u"), "/x/cfg");
    EXPECT_EQ(ConfigFolderFor(nullptr, "/home/u"), "/home/u/.config");
    EXPECT_EQ(ConfigFolderFor("", "/home/u"), "/home/u/.config");
    EXPECT_EQ(ConfigFolderFor("relative/cfg", "/home/u"), "/home/u/.config");
    EXPECT_TRUE(ConfigFolderFor(nullptr, nullptr).empty());
    EXPECT_TRUE(ConfigFolderFor(nullptr, "").empty());
}

TEST_F(FileSettingsStoreTest, NothingButARegularFileIsReadAndNothingWaits)
{
    for (const THostile kind : AllHostile) {
        SCOPED_TRACE(Name(kind));
        const THostileFile hostile(File(), kind);
        EXPECT_FALSE(store.OpenKey(Key, false));
        EXPECT_FALSE(store.OpenKey(Key, true));
        EXPECT_EQ(store.ReadInteger("Left").Status, TSettingStatus::Missing);
        EXPECT_FALSE(store.WriteInteger("Left", 2));
        EXPECT_TRUE(store.CloseKey());
        if (kind == THostile::FifoWithPeer) {
            // The data waiting in the pipe is still there, so opening did not read from it.
            EXPECT_EQ(hostile.Pending(), PipeData); // nothing was taken from the pipe
        }
    }
}

// Saving through a symbolic link writes the file it points to, which keeps
// its owner's permission bits and loses those of the group and the others (it
// may hold a password); the links stay links.
TEST_F(FileSettingsStoreTest, SavingWritesThroughLinksAndKeepsTheOwnersMode)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder.Path() / "real");
    const struct {
        const char* what;
        // The pairs are made in order, so a chain's last hop is the link named count.conf.
        std::vector<std::pair<std::string, std::string>> links; // name -> target, the last one is the file's
        std::string target;
        mode_t before; // 0: the target does not exist yet
        mode_t after;
    } cases[] = {
        {"absolute link", {{"count.conf", (folder.Path() / "real/a.conf").string()}}, "real/a.conf", 0600, 0600},
        {"relative link", {{"count.conf", "real/b.conf"}}, "real/b.conf", 0400, 0400},
        {"chain of links", {{"hop.conf", "real/c.conf"}, {"count.conf", "hop.conf"}}, "real/c.conf", 0644, 0600},
        {"link to a missing file", {{"count.conf", "real/d.conf"}}, "real/d.conf", 0, 0600},
    };
    // Modes traced: 0600 and 0400 are kept, 0644 loses the group and other bits to become 0600,
    // and a missing target is created as 0600.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = folder.Path() / c.target;
        if (c.before != 0) {
            WriteWholeFile(target, "Left=1\nTitle=kept\n");
            fs::permissions(target, static_cast<fs::perms>(c.before));
        }
        for (const auto& [name, to] : c.links)
            fs::create_symlink(to, folder.Path() / name);

        ASSERT_TRUE(store.OpenKey(Key, true));
        EXPECT_EQ(store.ReadInteger("Left").Status, c.before != 0 ? TSettingStatus::Ok : TSettingStatus::Missing);
        store.WriteInteger("Left", 2);
        ASSERT_TRUE(store.CloseKey());

        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(File())));
        EXPECT_EQ(ReadWholeFile(target), c.before != 0 ? "Left=2\nTitle=kept\n" : "Left=2\n");
        EXPECT_EQ(static_cast<mode_t>(fs::status(target).permissions()), c.after);
        for (const auto& [name, to] : c.links)
            fs::remove(folder.Path() / name);
    }
    // No temporary file stays behind, neither beside the links nor the files.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"real"});
    // Four targets, a.conf to d.conf, and nothing else in real.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "real"), fs::directory_iterator()), 4);
}
#endif

} // namespace
