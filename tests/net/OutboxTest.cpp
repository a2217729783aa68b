/*
 * Tests for TOutbox, a queue of numbered events kept in a journal file so that waiting events and
 * their numbering outlast the process. Each test appends events with a count, a word and a time,
 * removes them through a number, and often reopens the same path to see what was read back. The
 * tests check the waiting numbers, NextSeq, drops at capacity, and how Damage and Healthy report
 * bad or unwritable files while events stay in memory. The fixture gives each test a fresh
 * temporary folder, and Seqs lists the waiting numbers in order through Size and At.
 */
#include "net/TOutbox.h"
#include "tests/net/DamagedJournals.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class OutboxTest : public ::testing::Test {
protected:
    TTempFolder dir;
    // The "state" folder does not exist at first; tests that write the journal by hand create it
    // themselves.
    std::filesystem::path file = dir.Path() / "state" / "count.outbox";

    static std::vector<std::uint64_t> Seqs(const TOutbox& box)
    {
        std::vector<std::uint64_t> v;
        for (std::size_t i = 0; i < box.Size(); ++i)
            v.push_back(box.At(i).Seq);
        return v;
    }
};

TEST_F(OutboxTest, WaitingEventsAndTheNumberingSurviveARestart)
{
    {
        TOutbox box(file);
        // Append returns the number it gave the event, starting at 1; the time is a pair of
        // seconds and an offset in seconds.
        EXPECT_EQ(box.Append(7, "START", {1'800'000'000, 3600}), 1u);
        box.Append(8, "\"0\"", {1'800'000'001, -19800});
        box.Append(9, "line\nbreak\\", {1'800'000'002, 0});
        // Only event 1 goes, so the reopened outbox below must hold 2 and 3 with their fields
        // intact.
        box.RemoveThrough(1);
    }
    TOutbox box(file);
    ASSERT_EQ(Seqs(box), (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(box.At(0).Count, 8);
    EXPECT_EQ(box.At(0).Word, "\"0\"");
    EXPECT_EQ(box.At(0).Time.OffsetSeconds, -19800);
    // A newline and a trailing backslash come back unchanged, so a word cannot break the journal's
    // one-line-per-entry form.
    EXPECT_EQ(box.At(1).Word, "line\nbreak\\");
    box.RemoveThrough(3);
    EXPECT_TRUE(box.Empty());
    {
        TOutbox reopened(file);
        EXPECT_TRUE(reopened.Empty());
        EXPECT_EQ(reopened.Append(1, "STOP", {}), 4u); // no number is used twice
    }
}

TEST_F(OutboxTest, ALineCutShortByACrashIsDroppedAndTheRestKept)
{
    {
        TOutbox box(file);
        box.Append(1, "START", {});
        box.Append(2, "=", {});
    }
    {
        std::FILE* f = std::fopen(file.c_str(), "ab");
        // Written after the two good lines: a line of no known form, then one cut off before its
        // newline. Reopening keeps 1 and 2, and the next Append, numbered 3, must be readable on a
        // later open, not glued onto the torn tail.
        std::fputs("garbage line\nE 3 3 0 0 TI", f); // a foreign line, then a torn one
        std::fclose(f);
    }
    TOutbox box(file);
    EXPECT_EQ(Seqs(box), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(box.Append(3, "TIME", {}), 3u);
    TOutbox again(file);
    EXPECT_EQ(Seqs(again), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(again.At(2).Word, "TIME");
}

TEST_F(OutboxTest, AFullOutboxDropsTheOldestAndSaysSoOncePerRun)
{
    std::vector<std::uint64_t> told;
    {
        // Capacity 3 with five appends: events 1 and 2 are dropped, Dropped() counts 2, and
        // OnDropped fires once, with 1, when the overflow starts.
        TOutbox box(file, 3);
        box.OnDropped = [&](std::uint64_t n) { told.push_back(n); };
        for (int i = 1; i <= 5; ++i)
            box.Append(i, "=", {});
        EXPECT_EQ(Seqs(box), (std::vector<std::uint64_t>{3, 4, 5}));
        EXPECT_EQ(box.Dropped(), 2u);
        EXPECT_EQ(told, (std::vector<std::uint64_t>{1}));
        // Only 5 is left; appending 6 and 7 fills the box, and 8 drops 5, so Dropped() becomes 3.
        // That is a new overflow after catching up, so OnDropped fires again with 3.
        box.RemoveThrough(4); // delivery catches up ...
        box.Append(6, "=", {});
        box.Append(7, "=", {});
        box.Append(8, "=", {}); // ... and falls behind again
        EXPECT_EQ(told, (std::vector<std::uint64_t>{1, 3}));
    }
    // Reopening with the same capacity shows that the drops reached the journal too.
    EXPECT_EQ(Seqs(TOutbox(file, 3)), (std::vector<std::uint64_t>{6, 7, 8}));
    // 7 × 24 × 3600 = 604,800 events.
    EXPECT_GE(TOutbox::DefaultCapacity, 7u * 24u * 3600u); // a week at one event a second
}

TEST_F(OutboxTest, TheJournalStaysSmallWhileEventsComeAndGo)
{
    // 300 rounds of append then acknowledge must keep the file under 4,000 bytes, so acknowledged
    // entries cannot just pile up in the journal; the numbering still continues at 301 after a
    // reopen.
    TOutbox box(file);
    for (int i = 1; i <= 300; ++i) {
        box.Append(i, "=", {1'800'000'000 + i, 3600});
        box.RemoveThrough(static_cast<std::uint64_t>(i));
    }
    EXPECT_LT(std::filesystem::file_size(file), 4'000u);
    EXPECT_EQ(TOutbox(file).NextSeq(), 301u);
}

TEST_F(OutboxTest, AnUnwritableJournalKeepsTheEventsInMemory)
{
    // A directory at the journal's path makes every write fail. Healthy turns false, yet Append
    // and RemoveThrough keep working on the events in memory.
    std::filesystem::create_directories(file); // a folder where the journal should be
    TOutbox box(file);
    box.Append(1, "START", {});
    box.Append(2, "=", {});
    EXPECT_FALSE(box.Healthy());
    EXPECT_EQ(box.Size(), 2u);
    box.RemoveThrough(1);
    EXPECT_EQ(box.FirstSeq(), 2u);
}

// For each sample journal, Damage is non-empty exactly when the sample is marked damaged. The
// surviving words keep consecutive numbers from First, Find returns the same element At gives, and
// nullptr one past the end. The new event takes the next number, and a second open reports
// nothing, so the first open rewrote the file.
TEST_F(OutboxTest, ADamagedJournalKeepsItsEventsNumberedAboveEveryNumberUsed)
{
    std::filesystem::create_directories(file.parent_path());
    for (const TDamagedJournal& j : DamagedJournals()) {
        SCOPED_TRACE(j.Name);
        WriteWholeFile(file, j.Content);
        {
            TOutbox box(file);
            EXPECT_EQ(!box.Damage().empty(), j.Damaged) << box.Damage();
            ASSERT_EQ(box.Size(), j.Words.size());
            for (std::size_t i = 0; i < box.Size(); ++i) {
                EXPECT_EQ(box.At(i).Word, j.Words[i]);
                EXPECT_EQ(box.At(i).Seq, j.First + i);
                EXPECT_EQ(box.Find(j.First + i), &box.At(i));
            }
            EXPECT_EQ(box.Find(j.First + box.Size()), nullptr);
            EXPECT_EQ(box.NextSeq(), j.First + box.Size());
            EXPECT_EQ(box.Append(9, "new", {1'800'000'100, 0}), j.First + j.Words.size());
        }
        // Mended on disk: read again, the same events, nothing to report.
        TOutbox again(file);
        EXPECT_EQ(again.Damage(), "");
        ASSERT_EQ(again.Size(), j.Words.size() + 1);
        EXPECT_EQ(again.At(0).Seq, j.First);
        EXPECT_EQ(again.At(again.Size() - 1).Word, "new");
        std::filesystem::remove(file);
    }
}

TEST_F(OutboxTest, NumbersKeptOutsideTheJournalAreNeverGivenAgain)
{
    std::filesystem::create_directories(file.parent_path());
    struct Case {
        const char* name;
        std::string journal;
        // The highest number already used elsewhere, passed to the constructor as its third
        // argument.
        std::uint64_t usedThrough;
        std::vector<std::uint64_t> waiting; // after loading
        std::uint64_t next;
    };
    const Case cases[] = {
        {"a stale mark", "E 5 5 0 0 a\nE 6 6 0 0 b\n", 3, {5, 6}, 7},
        {"no journal", "", 41, {}, 42},
        {"all acknowledged", "E 5 5 0 0 a\nA 5\n", 10, {}, 11},
        // Events 7 to 10 went out while the journal could not be written.
        {"events the journal missed", "E 5 5 0 0 a\nE 6 6 0 0 b\n", 10, {11, 12}, 13},
    };
    // Traced: a mark of 3 below the journal's 6 gives next 7; no journal and 41 give 42; journal
    // up to 5, fully acknowledged, and a mark of 10 give 11. With waiting events 5 and 6 below a
    // mark of 10, they are renumbered 11 and 12 and the next is 13. Only this last case reports
    // damage.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        if (!c.journal.empty())
            WriteWholeFile(file, c.journal);
        TOutbox box(file, TOutbox::DefaultCapacity, c.usedThrough);
        EXPECT_EQ(Seqs(box), c.waiting);
        EXPECT_EQ(box.NextSeq(), c.next);
        EXPECT_EQ(box.Damage().empty(), std::string(c.name) != "events the journal missed") << box.Damage();
    }
}

TEST_F(OutboxTest, OnlyARegularFileIsEverWritten)
{
    std::filesystem::create_directories(file.parent_path());
    const auto fifo = dir.Path() / "fifo";
    // This spare pipe is the target of the "a link to a pipe" case and must still be a pipe after
    // every case.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto regular = dir.Path() / "journal";
    struct Case {
        const char* name;
        std::function<void()> make;
        bool writable;
    };
    const Case cases[] = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, false},
        {"a link to a pipe", [&] { std::filesystem::create_symlink(fifo, file); }, false},
        {"a link to a regular file", [&] { std::filesystem::create_symlink(regular, file); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        // The link case starts with a missing target, so the outbox has to create the regular file
        // through the link.
        std::filesystem::remove(regular);
        c.make();
        {
            TOutbox box(file);
            EXPECT_EQ(box.Damage().empty(), c.writable) << box.Damage();
            box.Append(1, "START", {});
            box.Append(2, "=", {});
            box.RemoveThrough(1);
            EXPECT_EQ(box.Healthy(), c.writable);
            // Whether or not the file could be used, the events are still counted and removed in
            // memory.
            EXPECT_EQ(Seqs(box), (std::vector<std::uint64_t>{2})); // kept in memory all the same
        }
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
        if (c.writable) {
            EXPECT_TRUE(std::filesystem::is_symlink(file));
            EXPECT_EQ(Seqs(TOutbox(file)), (std::vector<std::uint64_t>{2}));
        } else {
            EXPECT_TRUE(std::filesystem::is_fifo(file));
        }
    }
}

TEST_F(OutboxTest, TheJournalIsReadableByItsOwnerAlone)
{
    TOutbox box(file);
    box.Append(1, "START", {});
    // After the first Append the journal's mode is 0600: owner read and write, nothing for group
    // or others.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace
