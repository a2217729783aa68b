#include "record/TRecordKeeper.h"
#include "record/sqlite/TRecordStore.h"
#include "tests/EventLoop.h"
#include "tests/fakes/FakeTickSource.h"
#include "tests/platform/TempFolder.h"
#include "tests/record/BlockingStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace {

class RecordKeeperTest : public ::testing::Test {
protected:
    void SetUp() override { SetTicks(&ticks); }
    void TearDown() override { SetTicks(nullptr); }
    QString Path(const char* name = "count.sqlite") const
    {
        return QString::fromStdString((dir.Path() / name).string());
    }
    std::unique_ptr<TRecordKeeper> Make(const QString& path)
    {
        auto k = std::make_unique<TRecordKeeper>(
            std::make_unique<TRecordStore>(path), [this] { return now; }, QTimeZone::utc());
        k->OnProblem = [this](const QString& text) { told.push_back(text); };
        return k;
    }
    // The pieces stored in the record at `path`, read as after a restart.
    std::int64_t Stored(const QString& path)
    {
        TRecordStore store(path, TRecordStore::TMode::ReadOnly);
        EXPECT_TRUE(store.Open());
        std::int64_t pieces = 0;
        for (const TMinuteRecord& m : store.Minutes(INT64_MIN, INT64_MAX))
            pieces += m.Pieces;
        return pieces;
    }
    std::vector<TEventRecord> StoredEvents(const QString& path)
    {
        TRecordStore store(path, TRecordStore::TMode::ReadOnly);
        EXPECT_TRUE(store.Open());
        return store.Events(INT64_MIN, INT64_MAX);
    }

    FakeTickSource ticks;
    TTempFolder dir;
    std::int64_t now = 1765000000000;
    std::vector<QString> told;
};

} // namespace

// Pieces wait in memory for the write timer; a stop and a reset are written
// right after the window has done its part; going, the keeper writes.
TEST_F(RecordKeeperTest, WritesOnTheTimerAtStopResetAndExit)
{
    auto keeper = Make(Path());
    ASSERT_TRUE(keeper->Open());
    TShiftRecorder& r = keeper->Recorder();
    r.OnCountSet(0);
    r.OnRunChanged(true, 0);
    for (int i = 1; i <= 50; ++i) {
        now += 100;
        r.OnPiece(i, 0);
    }
    EXPECT_EQ(keeper->Writes(), 0);
    EXPECT_TRUE(keeper->WriteTimer().isActive());
    EXPECT_EQ(keeper->WriteTimer().interval(), 10000);
    // What is pending is read with what is stored.
    EXPECT_EQ(Stored(Path()), 0);
    std::int64_t seen = 0;
    for (const TMinuteRecord& m : keeper->Minutes(INT64_MIN, INT64_MAX))
        seen += m.Pieces;
    EXPECT_EQ(seen, 50);

    keeper->WriteTimer().start(0); // ten seconds on
    QCoreApplication::processEvents();
    EXPECT_TRUE(keeper->WaitUntilWritten());
    EXPECT_EQ(keeper->Writes(), 1);
    EXPECT_EQ(Stored(Path()), 50);
    EXPECT_TRUE(keeper->WriteTimer().isActive()) << "a run's time keeps coming";

    r.OnPiece(51, 0);
    r.OnEvent("STOP", 51);
    r.OnRunChanged(false, 51);
    EXPECT_EQ(keeper->Writes(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(keeper->WaitUntilWritten());
    EXPECT_EQ(keeper->Writes(), 2);
    EXPECT_EQ(Stored(Path()), 51);

    r.OnCountSet(0);
    r.OnEvent("\"0\"", 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(keeper->WaitUntilWritten());
    EXPECT_EQ(keeper->Writes(), 3);
    EXPECT_EQ(StoredEvents(Path()).back().Word, "\"0\"");

    r.OnEvent("TIME", 0);
    keeper.reset();
    TRecordStore reader(Path(), TRecordStore::TMode::ReadOnly);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Events(INT64_MIN, INT64_MAX).back().Word, "TIME");
    EXPECT_TRUE(told.empty());
}

// A record that cannot be opened keeps everything in memory, says so once,
// and writes it all once it can.
TEST_F(RecordKeeperTest, ARecordThatCannotBeKeptIsToldOnceAndNothingIsLost)
{
    WriteWholeFile(dir.Path() / "blocker", "a file where the folder should be");
    const QString path = QString::fromStdString((dir.Path() / "blocker" / "count.sqlite").string());
    auto keeper = Make(path);
    EXPECT_FALSE(keeper->Open());
    TShiftRecorder& r = keeper->Recorder();
    r.OnRunChanged(true, 0);
    for (int i = 1; i <= 3; ++i) {
        r.OnPiece(i, 0);
        EXPECT_FALSE(keeper->Finish());
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].indexOf(QStringLiteral("counting goes on")), -1);

    std::filesystem::remove(dir.Path() / "blocker");
    EXPECT_TRUE(keeper->Finish());
    EXPECT_EQ(Stored(path), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 1u);
}

// The store is made when the record is first written or read, not before;
// a store that cannot be made (its module missing) is asked for once, is
// told once, and counting keeps its pieces in memory.
TEST_F(RecordKeeperTest, TheStoreIsMadeAtTheFirstWriteOrRead)
{
    for (const bool byRead : {false, true}) {
        SCOPED_TRACE(byRead);
        int made = 0;
        const QString path = Path(byRead ? "read.sqlite" : "write.sqlite");
        TRecordKeeper keeper(
            [&](QString&) -> std::unique_ptr<IRecordStore> {
                ++made;
                return std::make_unique<TRecordStore>(path);
            },
            [this] { return now; }, QTimeZone::utc());
        TShiftRecorder& r = keeper.Recorder();
        r.OnRunChanged(true, 0);
        r.OnPiece(1, 0);
        EXPECT_EQ(made, 0);
        EXPECT_FALSE(keeper.HasStore());
        if (byRead) {
            EXPECT_EQ(keeper.Minutes(INT64_MIN, INT64_MAX).size(), 1u);
        } else {
            EXPECT_TRUE(keeper.Finish());
        }
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(keeper.HasStore());
        EXPECT_TRUE(std::filesystem::exists(path.toStdString())) << "opened";
        EXPECT_TRUE(keeper.Finish());
        EXPECT_EQ(made, 1);
    }

    int asked = 0;
    TRecordKeeper keeper(
        [&](QString& problem) -> std::unique_ptr<IRecordStore> {
            ++asked;
            problem = QStringLiteral("The program's part libpiececount-record.so is missing.");
            return nullptr;
        },
        [this] { return now; }, QTimeZone::utc());
    keeper.OnProblem = [this](const QString& text) { told.push_back(text); };
    TShiftRecorder& r = keeper.Recorder();
    r.OnRunChanged(true, 0);
    for (int i = 1; i <= 3; ++i) {
        r.OnPiece(i, 0);
        EXPECT_FALSE(keeper.Finish());
    }
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].indexOf(QStringLiteral("libpiececount-record.so is missing")), -1);
    std::int64_t pending = 0;
    for (const TMinuteRecord& m : keeper.Minutes(INT64_MIN, INT64_MAX))
        pending += m.Pieces;
    EXPECT_EQ(pending, 3);
}

// The wall clock set right by years (as NTP does after a dead clock
// battery), then back by hours during a stoppage: the record books the time
// that passed by the tick count, at the wall clock's new time, invents no
// minutes, and no stoppage ends before it begins. The window's thread hands
// every batch over while the store is held in a write.
TEST_F(RecordKeeperTest, AWallClockJumpBooksOnlyTheTimeThatPassed)
{
    ticks.Set(0xFFFFC000u); // the tick count wraps during the run
    std::int64_t wall = QDateTime(QDate(2019, 3, 1), QTime(8, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    auto* store = new TBlockingStore;
    TRecordKeeper keeper(
        std::unique_ptr<IRecordStore>(store), [&] { return wall; }, QTimeZone::utc());
    TShiftRecorder& r = keeper.Recorder();
    const auto pass = [&](std::uint32_t ms) {
        wall += ms;
        ticks.Advance(ms);
    };

    store->Hold();
    r.OnRunChanged(true, 0);
    pass(5000);
    r.OnPiece(1, ticks.GetTickCount());
    pass(5000);
    keeper.Write();
    ASSERT_TRUE(store->WaitUntilHeld()) << "the first batch is held in the store, not here";

    const std::int64_t fixed = QDateTime(QDate(2026, 12, 11), QTime(14, 3, 27), QTimeZone::utc()).toMSecsSinceEpoch();
    wall = fixed;
    pass(10000);
    r.OnPiece(2, ticks.GetTickCount());
    const std::int64_t lastPiece = wall;
    keeper.Write();
    pass(30000);
    r.StoppageBegan();
    wall -= 6 * 3600000LL;
    pass(10000);
    r.OnPiece(3, ticks.GetTickCount());
    pass(5000);
    r.OnRunChanged(false, 3);
    keeper.Write();
    EXPECT_FALSE(store->WroteOnMakersThread()) << "the caller's thread waited for the disk";

    store->Release();
    ASSERT_TRUE(keeper.Finish());
    const TRecordBatch stored = store->Stored();
    std::int64_t pieces = 0;
    std::int64_t running = 0;
    for (const TMinuteRecord& m : stored.Minutes) {
        pieces += m.Pieces;
        running += m.RunningMs;
    }
    EXPECT_EQ(pieces, 3);
    EXPECT_EQ(running, 65000) << "the ticks of the run";
    EXPECT_LE(stored.Minutes.size(), 8u) << "no minutes between the old time and the new";
    EXPECT_TRUE(std::any_of(stored.Minutes.begin(), stored.Minutes.end(), [&](const TMinuteRecord& m) {
        return m.UtcMinute == fixed / 60000 && m.RunningMs > 0;
    })) << "the time after the jump is at the new time";
    ASSERT_EQ(stored.Stoppages.size(), 1u);
    EXPECT_EQ(stored.Stoppages[0], (TStoppageRecord{lastPiece, lastPiece + 40000, 0}));
}
