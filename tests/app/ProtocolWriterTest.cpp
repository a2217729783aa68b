/*
 * Checks how the protocol writer derives its file name, formats each line, appends to the file and
 * fails quietly, using a per-test folder, a fake clock fixed at kFriday and fake regional formats
 * that the fixture injects through Writer. The lines must come out byte for byte: a tab between
 * fields, a CRLF ending, and a date only after START and STOP. Tests through write layers, file
 * size limits and hostile file kinds check that a line is either wholly in the file or absent, and
 * that only a regular file is written. Tests that use the process-wide clock and formats set them
 * and then reset them to null.
 */
#include "app/mainwindow/TProtocolWriter.h"
#include "tests/fakes/FakeRegionalFormats.h"
#include "tests/platform/HostileFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cerrno>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The day of the week is stored as given, not computed from the date, so callers must keep it
// consistent with the day: At(11, 5, ...) is a Friday and yields "Fri. 11.12.2026".
TLocalDateTime At(int day, int dayOfWeek, int hour, int minute, int second)
{
    TLocalDateTime t;
    t.year = 2026;
    t.month = 12;
    t.day = day;
    t.dayOfWeek = dayOfWeek;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

// Every expected time "14:03:27" in the tests below comes from this default clock value.
const TLocalDateTime kFriday = At(11, 5, 14, 3, 27);

// Binary mode keeps the CRLF endings, so comparisons see every byte the writer put down.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProtocolWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random seed and test name in the folder name keep runs and tests apart; remove_all
        // clears anything an earlier run left behind.
        dir_ = fs::temp_directory_path() /
               ("pc_protocol_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overloads keep teardown from throwing; owner rights are added back so
        // that removal is not stopped by rights a test took away.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    // The writer receives the fixture's clock and formats by pointer, so they must outlive it, as
    // fixture members do.
    TProtocolWriter Writer(const fs::path& file) { return TProtocolWriter(file, &clock_, &formats_); }

    fs::path dir_;
    FakeClock clock_{kFriday};
    FakeRegionalFormats formats_;
};

// Only the last extension of the file name is replaced, dots in folder names are ignored, and a
// name without an extension gets ".txt" appended.
TEST(ProtocolFileName, ExtensionOfTheExecutableBecomesTxt)
{
    const struct {
        const char* exe;
        const char* protocol;
    } cases[] = {
        {"/opt/pc/piececount", "/opt/pc/piececount.txt"},       {"/opt/pc/piececount.exe", "/opt/pc/piececount.txt"},
        {"/opt/p.c/piececount", "/opt/p.c/piececount.txt"},     {"/opt/pc/piece.count.bin", "/opt/pc/piece.count.txt"},
        {"/home/a b/Piece Count", "/home/a b/Piece Count.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TProtocolWriter::ProtocolFileNameFor(c.exe), fs::path(c.protocol)) << c.exe;
}

TEST_F(ProtocolWriterTest, FirstLineCreatesTheFileAndEachWordHasItsForm)
{
    const fs::path file = dir_ / "piececount.txt";
    TProtocolWriter writer = Writer(file);
    // The file does not exist until the first line creates it.
    EXPECT_FALSE(writer.ProtocolExists());

    // For example, "17" and "START" give "17\tSTART\t14:03:27\tFri. 11.12.2026\r\n"; an empty word
    // still keeps both tabs.
    const struct {
        const char* caption;
        const char* word;
        const char* line;
    } cases[] = {
        {"17", "START", "17\tSTART\t14:03:27\tFri. 11.12.2026\r\n"},
        {"0", "\"0\"", "0\t\"0\"\t14:03:27\r\n"},
        {"20", "=", "20\t=\t14:03:27\r\n"},
        {"20", "TIME", "20\tTIME\t14:03:27\r\n"},
        {"21", "HIGH", "21\tHIGH\t14:03:27\r\n"},
        {"21", "NORMA", "21\tNORMA\t14:03:27\r\n"},
        {"21", "LOW", "21\tLOW\t14:03:27\r\n"},
        {"21", "STOP", "21\tSTOP\t14:03:27\tFri. 11.12.2026\r\n"},
        {"21", "stop", "21\tstop\t14:03:27\r\n"}, // only a capital S asks for the date
        {"21", "", "21\t\t14:03:27\r\n"},
    };
    std::string expected;
    for (const auto& c : cases) {
        EXPECT_TRUE(writer.WriteProtocol(c.caption, c.word)) << c.word;
        expected += c.line;
        EXPECT_TRUE(writer.ProtocolExists());
    }
    EXPECT_EQ(ReadAll(file), expected);
}

TEST_F(ProtocolWriterTest, AppendsToWhatIsThereAndKeepsNoHandleOpen)
{
    const fs::path file = dir_ / "piececount.txt";
    // Appending keeps this line; the rename below shows the file is reopened for each line,
    // because the second line recreates the original path.
    std::ofstream(file, std::ios::binary) << "older line\r\n";
    TProtocolWriter writer = Writer(file);
    ASSERT_TRUE(writer.WriteProtocol("3", "TIME"));
    // Another program may replace the file between lines.
    fs::rename(file, dir_ / "copied.txt");
    ASSERT_TRUE(writer.WriteProtocol("4", "TIME"));
    EXPECT_EQ(ReadAll(dir_ / "copied.txt"), "older line\r\n3\tTIME\t14:03:27\r\n");
    EXPECT_EQ(ReadAll(file), "4\tTIME\t14:03:27\r\n");
}

TEST_F(ProtocolWriterTest, UnwritablePlaceLosesTheLineQuietly)
{
    // Each place fails in its own way: a missing parent folder, which must not be created; a
    // folder in the file's place; and a read-only folder, tested only when access confirms the
    // user cannot write there.
    fs::create_directories(dir_ / "taken.txt"); // a folder where the file should be
    std::vector<fs::path> places = {dir_ / "missing" / "piececount.txt", dir_ / "taken.txt"};
#ifndef _WIN32
    const fs::path readOnly = dir_ / "readonly";
    fs::create_directories(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(readOnly.c_str(), W_OK) != 0) // the superuser writes anywhere
        places.push_back(readOnly / "piececount.txt");
#endif
    for (const fs::path& place : places) {
        TProtocolWriter writer = Writer(place);
        int panelChanges = 0;
        writer.OnPanelDateChange = [&](const std::string&) { ++panelChanges; };
        bool written = true;
        // Failure shows only as a false return: nothing is thrown, no panel change is reported,
        // and the panel date stays empty.
        EXPECT_NO_THROW(written = writer.WriteProtocol("17", "START")) << place;
        EXPECT_FALSE(written) << place;
        EXPECT_EQ(panelChanges, 0) << place;
        EXPECT_EQ(writer.PanelDate(), "") << place;
    }
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.txt"));
}

TEST_F(ProtocolWriterTest, FirstLineOfANewDayMovesThePanelDate)
{
    TProtocolWriter writer = Writer(dir_ / "piececount.txt");
    std::vector<std::string> panel;
    writer.OnPanelDateChange = [&](const std::string& text) { panel.push_back(text); };

    // The first line reports the Friday date and the second, on the same day, reports nothing;
    // CurrentPanelDate reads the clock at once, while PanelDate changes only when the first line
    // after midnight is written.
    clock_.Set(At(11, 5, 23, 59, 58));
    writer.WriteProtocol("5", "TIME");
    clock_.Set(At(11, 5, 23, 59, 59));
    writer.WriteProtocol("6", "=");
    clock_.Set(At(12, 6, 0, 0, 1));
    EXPECT_EQ(writer.CurrentPanelDate(), "Sat. 12.12.2026");
    EXPECT_EQ(writer.PanelDate(), "Fri. 11.12.2026"); // until a line is written
    writer.WriteProtocol("7", "TIME");

    EXPECT_EQ(panel, (std::vector<std::string>{"Fri. 11.12.2026", "Sat. 12.12.2026"}));
    EXPECT_EQ(writer.PanelDate(), "Sat. 12.12.2026");
    EXPECT_EQ(ReadAll(dir_ / "piececount.txt"), "5\tTIME\t23:59:58\r\n6\t=\t23:59:59\r\n7\tTIME\t00:00:01\r\n");
}

TEST_F(ProtocolWriterTest, WithoutInjectionUsesTheProcessWideClockAndFormats)
{
    // A writer built without a clock and formats uses the process-wide ones; they are reset before
    // the checks so no later test sees these fakes.
    FakeClock clock(At(14, 1, 8, 0, 0));
    SetClock(&clock);
    SetRegionalFormats(&formats_);
    TProtocolWriter writer(dir_ / "p.txt");
    const bool written = writer.WriteProtocol("1", "START");
    SetClock(nullptr);
    SetRegionalFormats(nullptr);
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadAll(dir_ / "p.txt"), "1\tSTART\t08:00:00\tMon. 14.12.2026\r\n");
}

// A disk that takes `room` more bytes, then reports itself full; each call
// writes at most `chunk` bytes.
TWriteLayer FullDiskAfter(std::size_t room, std::size_t chunk = SIZE_MAX)
{
    // n is the smallest of the request, the room left and the chunk size; zero means the disk is
    // full. FullDiskAfter(9, 2) writes 2, 2, 2, 2 and 1 bytes, then fails with ENOSPC.
    return [room, chunk](const TSystemWrite& system, const char* data, std::size_t size) mutable -> long {
        const std::size_t n = std::min({size, room, chunk});
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
        const long written = system(data, n);
        room -= written > 0 ? static_cast<std::size_t>(written) : 0;
        return written;
    };
}

TEST_F(ProtocolWriterTest, AFullDiskLeavesNoPartOfALine)
{
    const fs::path file = dir_ / "piececount.txt";
    const std::string before = "1\tTIME\t14:03:27\r\n";
    // The new line "2\tTIME\t14:03:27\r\n" is 17 bytes long, so room 15 takes everything but the
    // CRLF, and room 17 in chunks of 3 fits exactly; any shortfall must leave the file as it was
    // before.
    const struct {
        const char* what;
        TWriteLayer layer;
        bool written;
    } cases[] = {
        {"full at once", FullDiskAfter(0), false},
        {"room for part of the line", FullDiskAfter(7), false},
        {"part of the line in small writes", FullDiskAfter(9, 2), false},
        {"room for all but the line end", FullDiskAfter(15), false},
        {"room for just the line, in small writes", FullDiskAfter(17, 3), true},
        {"interrupted once, then room enough",
         [interrupted = false](const TSystemWrite& system, const char* data, std::size_t size) mutable {
             if (!interrupted) {
                 interrupted = true;
                 // A single EINTR must be retried, not treated as failure, so this case expects
                 // the line to be written.
                 errno = EINTR;
                 return -1L;
             }
             return system(data, size);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a file holding only `before` and uses a fresh writer.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << before;
        TProtocolWriter writer = Writer(file);
        writer.SetWriteLayer(c.layer);
        EXPECT_EQ(writer.WriteProtocol("2", "TIME"), c.written);
        EXPECT_EQ(ReadAll(file), c.written ? before + "2\tTIME\t14:03:27\r\n" : before);

        // Room again: the next line starts on a line of its own.
        writer.SetWriteLayer({});
        EXPECT_TRUE(writer.WriteProtocol("3", "TIME"));
        EXPECT_EQ(ReadAll(file), before + (c.written ? "2\tTIME\t14:03:27\r\n" : "") + "3\tTIME\t14:03:27\r\n");
    }
}

#ifndef _WIN32
// The same with the kernel's own short write: a file size limit stops the
// write part way, as a full disk does.
TEST_F(ProtocolWriterTest, AFileSizeLimitLeavesNoPartOfALine)
{
    const fs::path file = dir_ / "piececount.txt";
    std::ofstream(file, std::ios::binary) << "1\tTIME\t14:03:27\r\n";
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, exceeding the limit gives a short write instead of killing the test
    // process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    // The limit is 17 existing bytes plus 10, less than the START line with its date needs.
    limit.rlim_cur = 17 + 10; // room for ten more bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    TProtocolWriter writer = Writer(file);
    const bool written = writer.WriteProtocol("17", "START");
    // The limit and the signal handler are restored before any check, so a failing expectation
    // does not leave them in force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(file), "1\tTIME\t14:03:27\r\n");
}

// A pipe, a device or a folder in the protocol's place: nothing is written,
// nothing waits, and the place is left as it was.
TEST_F(ProtocolWriterTest, OnlyARegularFileIsWrittenAndNothingWaits)
{
    const fs::path file = dir_ / "piececount.txt";
    for (const THostile kind : AllHostile) {
        SCOPED_TRACE(Name(kind));
        const THostileFile hostile(file, kind);
        TProtocolWriter writer = Writer(file);
        int panelChanges = 0;
        writer.OnPanelDateChange = [&](const std::string&) { ++panelChanges; };
        EXPECT_FALSE(writer.WriteProtocol("17", "START"));
        EXPECT_EQ(panelChanges, 0);
        // The pipe still holding exactly PipeData shows that not a single byte reached it.
        if (kind == THostile::FifoWithPeer) {
            EXPECT_EQ(hostile.Pending(), PipeData); // nothing was added to the pipe
        }
    }
    // A link to a device is refused, while the link to a regular file below is followed.
    fs::create_symlink("/dev/null", file);
    EXPECT_FALSE(Writer(file).WriteProtocol("17", "START"));
    fs::remove(file);
    // A link to a file is followed.
    std::ofstream(dir_ / "elsewhere.txt", std::ios::binary) << "";
    fs::create_symlink("elsewhere.txt", file);
    EXPECT_TRUE(Writer(file).WriteProtocol("17", "TIME"));
    EXPECT_EQ(ReadAll(dir_ / "elsewhere.txt"), "17\tTIME\t14:03:27\r\n");
}

// Path bytes that are not UTF-8 reach the file system unchanged.
TEST_F(ProtocolWriterTest, APathOfAnyBytesIsKept)
{
    // Bytes that are not valid UTF-8 in both the folder and the file name; native() compares the
    // paths byte for byte.
    const fs::path folder = dir_ / "Z\xe4hler \xff";
    fs::create_directories(folder);
    const fs::path file = TProtocolWriter::ProtocolFileNameFor(folder / "co\xffunt");
    EXPECT_EQ(file.native(), (dir_ / "Z\xe4hler \xff" / "co\xffunt.txt").native());
    EXPECT_TRUE(Writer(file).WriteProtocol("1", "TIME"));
    EXPECT_EQ(ReadAll(folder / "co\xffunt.txt"), "1\tTIME\t14:03:27\r\n");
}
#endif

} // namespace
