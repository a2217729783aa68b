#include "record/TRecordKeeper.h"
#include "record/sqlite/TRecordStore.h"
#include "tests/EventLoop.h"
#include "tests/platform/TempFolder.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

namespace {

class RecordKeeperTest : public ::testing::Test {
protected:
    QString Path(const char* name = "count.sqlite") const
    {
        return QString::fromStdString((dir.Path() / name).string());
    }
    std::unique_ptr<TRecordKeeper> Make(const QString& path)
    {
        auto k = std::make_unique<TRecordKeeper>(std::make_unique<TRecordStore>(path), [this] { return now; },
                                                 QTimeZone::utc());
        k->OnProblem = [this](const QString& text) { told.push_back(text); };
        return k;
    }
    std::int64_t Stored(IRecordStore& store)
    {
        std::int64_t pieces = 0;
        for (const TMinuteRecord& m : store.Minutes(INT64_MIN, INT64_MAX))
            pieces += m.Pieces;
        return pieces;
    }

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
    EXPECT_EQ(Stored(*keeper->Store()), 0);
    std::int64_t seen = 0;
    for (const TMinuteRecord& m : keeper->Minutes(INT64_MIN, INT64_MAX))
        seen += m.Pieces;
    EXPECT_EQ(seen, 50);

    keeper->WriteTimer().start(0); // ten seconds on
    QCoreApplication::processEvents();
    EXPECT_EQ(keeper->Writes(), 1);
    EXPECT_EQ(Stored(*keeper->Store()), 50);
    EXPECT_TRUE(keeper->WriteTimer().isActive()) << "a run's time keeps coming";

    r.OnPiece(51, 0);
    r.OnEvent("STOP", 51);
    r.OnRunChanged(false, 51);
    EXPECT_EQ(keeper->Writes(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(keeper->Writes(), 2);
    EXPECT_EQ(Stored(*keeper->Store()), 51);

    r.OnCountSet(0);
    r.OnEvent("\"0\"", 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(keeper->Writes(), 3);
    EXPECT_EQ(keeper->Store()->Events(INT64_MIN, INT64_MAX).back().Word, "\"0\"");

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
        EXPECT_FALSE(keeper->Write());
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].indexOf(QStringLiteral("counting goes on")), -1);

    std::filesystem::remove(dir.Path() / "blocker");
    EXPECT_TRUE(keeper->Write());
    EXPECT_EQ(Stored(*keeper->Store()), 3);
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
        EXPECT_EQ(keeper.Store(), nullptr);
        if (byRead) {
            EXPECT_EQ(keeper.Minutes(INT64_MIN, INT64_MAX).size(), 1u);
        } else {
            EXPECT_TRUE(keeper.Write());
        }
        EXPECT_EQ(made, 1);
        ASSERT_NE(keeper.Store(), nullptr);
        EXPECT_TRUE(keeper.Store()->IsOpen());
        EXPECT_TRUE(keeper.Write());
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
        EXPECT_FALSE(keeper.Write());
    }
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].indexOf(QStringLiteral("libpiececount-record.so is missing")), -1);
    std::int64_t pending = 0;
    for (const TMinuteRecord& m : keeper.Minutes(INT64_MIN, INT64_MAX))
        pending += m.Pieces;
    EXPECT_EQ(pending, 3);
}
