#include "net/TOutbox.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class OutboxTest : public ::testing::Test {
protected:
    TTempFolder dir;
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
        EXPECT_EQ(box.Append(7, "START", {1'800'000'000, 3600}), 1u);
        box.Append(8, "\"0\"", {1'800'000'001, -19800});
        box.Append(9, "line\nbreak\\", {1'800'000'002, 0});
        box.RemoveThrough(1);
    }
    TOutbox box(file);
    ASSERT_EQ(Seqs(box), (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(box.At(0).Count, 8);
    EXPECT_EQ(box.At(0).Word, "\"0\"");
    EXPECT_EQ(box.At(0).Time.OffsetSeconds, -19800);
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
        TOutbox box(file, 3);
        box.OnDropped = [&](std::uint64_t n) { told.push_back(n); };
        for (int i = 1; i <= 5; ++i)
            box.Append(i, "=", {});
        EXPECT_EQ(Seqs(box), (std::vector<std::uint64_t>{3, 4, 5}));
        EXPECT_EQ(box.Dropped(), 2u);
        EXPECT_EQ(told, (std::vector<std::uint64_t>{1}));
        box.RemoveThrough(4); // delivery catches up ...
        box.Append(6, "=", {});
        box.Append(7, "=", {});
        box.Append(8, "=", {}); // ... and falls behind again
        EXPECT_EQ(told, (std::vector<std::uint64_t>{1, 3}));
    }
    EXPECT_EQ(Seqs(TOutbox(file, 3)), (std::vector<std::uint64_t>{6, 7, 8}));
    EXPECT_GE(TOutbox::DefaultCapacity, 7u * 24u * 3600u); // a week at one event a second
}

TEST_F(OutboxTest, TheJournalStaysSmallWhileEventsComeAndGo)
{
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
    std::filesystem::create_directories(file); // a folder where the journal should be
    TOutbox box(file);
    box.Append(1, "START", {});
    box.Append(2, "=", {});
    EXPECT_FALSE(box.Healthy());
    EXPECT_EQ(box.Size(), 2u);
    box.RemoveThrough(1);
    EXPECT_EQ(box.FirstSeq(), 2u);
}

} // namespace
