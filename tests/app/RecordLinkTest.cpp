#ifdef PIECECOUNT_RECORD

#include "tests/app/FormMainFixture.h"

#include "app/OrderlyEnd.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "app/TRecordLink.h"
#include "app/TShiftLink.h"
#include "app/recordmodule/TRecordModule.h"
#include "gauge/TAnalogMeter.h"
#include "history/THistoryWindow.h"
#include "platform/desktop/SystemColors.h"
#include "record/TCsvExport.h"
#include "record/TDayHistory.h"
#include "record/sqlite/TRecordStore.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableWidget>

namespace {

class RecordLinkTest : public FormMainTest {
protected:
    QString Db() const { return QString::fromStdString((dir.Path() / "data" / "count.sqlite").string()); }
    // The record's module as the program loads it, its damaged files
    // renamed with a fixed time stamp.
    class TTestModule final : public TRecordModule {
    public:
        std::unique_ptr<IRecordStore> MakeStore(const QString& path) override
        {
            ++Made;
            auto store = std::make_unique<TRecordStore>(path);
            store->StampNow = [] { return QStringLiteral("20261211T140327Z"); };
            return store;
        }
        int Made = 0;
    };
    std::unique_ptr<TRecordLink> Link()
    {
        return std::make_unique<TRecordLink>(
            *form, [this](QString&) { return &module; }, Db(), [this] { return utcNow; }, QTimeZone("Europe/Berlin"),
            [this](const QString& text) { told.push_back(text); });
    }
    THistoryWindow* History(const TRecordLink& link) const { return qobject_cast<THistoryWindow*>(link.History()); }
    std::int64_t StoredPieces()
    {
        TRecordStore reader(Db(), TRecordStore::TMode::ReadOnly);
        EXPECT_TRUE(reader.Open());
        std::int64_t n = 0;
        for (const TMinuteRecord& m : reader.Minutes(INT64_MIN, INT64_MAX))
            n += m.Pieces;
        return n;
    }
    // Pulses with the wall clock moving along with the ticks.
    void Run(int n, std::uint32_t ms)
    {
        for (int i = 0; i < n; ++i) {
            Pass(ms);
            form->CountPulse();
        }
    }
    void Pass(std::uint32_t ms)
    {
        utcNow += ms;
        ticks.Advance(ms);
    }
    std::vector<TEventRecord> StoredEvents()
    {
        TRecordStore reader(Db(), TRecordStore::TMode::ReadOnly);
        EXPECT_TRUE(reader.Open());
        return reader.Events(INT64_MIN, INT64_MAX);
    }

    std::int64_t utcNow = 1796994207000; // 2026-12-11 14:03:27 in Berlin
    std::vector<QString> told;
    TTestModule module;
};

} // namespace

// Count for a few minutes, stop and exit: the record holds the count.
TEST_F(RecordLinkTest, EveryPieceIsInTheRecordAfterAStopAndExit)
{
    Make();
    auto link = Link();
    form->cmd_StartStopClick();
    Run(150, 2000); // five minutes
    form->cmd_StartStopClick();
    form->cmd_StartStopClick();
    Run(7, 1000);
    form->close();
    link.reset();
    EXPECT_EQ(StoredPieces(), form->Count());
    EXPECT_EQ(form->Count(), 157);
    EXPECT_TRUE(told.empty());
}

// A stoppage shows in the window; its protocol lines come only with bit 1
// of the report options.
TEST_F(RecordLinkTest, AStoppageShowsAndIsReportedWithBitOne)
{
    for (const std::int32_t ro : {1, 3}) {
        SCOPED_TRACE(ro);
        std::filesystem::remove(dir.Path() / "count.txt");
        settings.Keys["\\Software\\count"]["StopAfter"] = std::int32_t{30};
        Make();
        form->ReportZones = ro;
        auto link = Link();
        form->cmd_StartStopClick();
        Run(10, 1000);
        const float rate = form->AnalogMeter1->Value();
        ASSERT_GT(rate, 0.0f);
        utcNow += 31000;
        ticks.Advance(31000);
        link->Watch().Check();
        EXPECT_TRUE(form->InStoppage());
        EXPECT_EQ(form->AnalogMeter1->Value(), form->AnalogMeter1->Min());
        EXPECT_EQ(form->Label_Counter->grab().toImage().pixelColor(8, 8), QColor(255, 176, 0));
        Run(1, 1000);
        QCoreApplication::processEvents();
        EXPECT_FALSE(form->InStoppage());
        EXPECT_EQ(form->Label_Counter->grab().toImage().pixelColor(8, 8), QColor(Qt::black));

        std::vector<std::string> words;
        for (const std::string& line : Lines())
            words.push_back(
                line.substr(line.find('\t') + 1, line.find('\t', line.find('\t') + 1) - line.find('\t') - 1));
        const bool halt = std::find(words.begin(), words.end(), "HALT") != words.end();
        const bool go = std::find(words.begin(), words.end(), "GO") != words.end();
        EXPECT_EQ(halt, ro == 3);
        EXPECT_EQ(go, ro == 3);
        if (ro == 3) {
            EXPECT_EQ(Lines().back(), std::to_string(form->Count()) + "\tGO\t14:03:27");
        }

        ASSERT_TRUE(link->Finish());
        TRecordStore reader(Db(), TRecordStore::TMode::ReadOnly);
        ASSERT_TRUE(reader.Open());
        const auto stoppages = reader.Stoppages(INT64_MIN, INT64_MAX);
        ASSERT_FALSE(stoppages.empty());
        EXPECT_EQ(stoppages.back().EndUtcMs - stoppages.back().BeginUtcMs, 32000);
        link.reset();
        form.reset();
    }
}

// A damaged record is moved aside once, counting goes on, the window says so once.
TEST_F(RecordLinkTest, ADamagedRecordIsMovedAsideAndCountingGoesOn)
{
    std::filesystem::create_directories(dir.Path() / "data");
    WriteWholeFile(Db().toStdString(), std::string(5000, '\x01'));
    Make();
    auto link = Link();
    EXPECT_EQ(module.Made, 0) << "the record is opened when first written";
    form->cmd_StartStopClick();
    Run(5, 1000);
    form->cmd_StartStopClick();
    // The record's thread writes, and the window hears of it from its loop.
    ASSERT_TRUE(PumpUntil([&] { return !told.empty(); }));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].indexOf(QStringLiteral("count.sqlite.corrupt-20261211T140327Z")), -1);
    EXPECT_EQ(form->Count(), 5);
    ASSERT_TRUE(link->Finish()); // the pieces' batch may still be on its way
    EXPECT_EQ(StoredPieces(), 5);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / "count.sqlite.corrupt-20261211T140327Z"));
    EXPECT_EQ(told.size(), 1u);
}

// Without its module (a damaged install, a program copied alone) the record
// cannot be kept: that is said once on stderr and by a quiet mark, never in
// a box over the gauge; the history item says why it cannot open, and
// counting, the protocol and the stored count go on as without the record.
TEST_F(RecordLinkTest, WithoutItsModuleCountingGoesOnAndTheRecordSaysWhy)
{
    Make();
    int asked = 0;
    auto link = std::make_unique<TRecordLink>(
        *form,
        [&asked](QString& problem) -> IRecordModule* {
            ++asked;
            problem = QStringLiteral("The program's part libpiececount-record.so is missing.");
            return nullptr;
        },
        Db(), [this] { return utcNow; }, QTimeZone("Europe/Berlin"),
        [this](const QString& text) { told.push_back(text); });
    form->cmd_StartStopClick();
    Run(4, 1000);
    testing::internal::CaptureStderr();
    form->cmd_StartStopClick();
    QCoreApplication::processEvents();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be kept; counting goes on"), std::string::npos) << said;
    EXPECT_NE(said.find("libpiececount-record.so is missing"), std::string::npos) << said;
    EXPECT_EQ(form->Count(), 4);
    EXPECT_TRUE(told.empty()) << "no box";
    ASSERT_NE(link->RecordMark(), nullptr);
    EXPECT_TRUE(link->RecordMark()->isVisibleTo(form->Panel1));
    EXPECT_NE(link->RecordMark()->toolTip().indexOf(QStringLiteral("libpiececount-record.so is missing")), -1);
    form->cmd_StartStopClick();
    form->cmd_StartStopClick(); // said once
    EXPECT_TRUE(told.empty());
    form->mHistory->trigger();
    EXPECT_EQ(link->History(), nullptr);
    ASSERT_EQ(told.size(), 1u) << "asked for, the history says why it cannot open";
    EXPECT_NE(told[0].indexOf(QStringLiteral("libpiececount-record.so is missing")), -1);
    EXPECT_EQ(asked, 1);
    link.reset();
    form->close();
    const std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("4\tSTOP\t", 0), 0u) << lines.back();
    EXPECT_FALSE(std::filesystem::exists(Db().toStdString()));
}

// "History .." appears only with the record; Ctrl+H opens the window, and
// counting goes on while it is open.
TEST_F(RecordLinkTest, HistoryItemOpensTheWindowWhileCountingGoesOn)
{
    Make();
    EXPECT_FALSE(form->History1->isVisible());
    EXPECT_FALSE(form->mHistory->isEnabled());
    auto link = Link();
    const QList<QAction*> items = form->PopupMenu1->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[2], form->History1);
    EXPECT_EQ(form->History1->text(), QStringLiteral("History ..\tCtrl+H"));
    EXPECT_TRUE(form->History1->isVisible());
    EXPECT_EQ(form->mHistory->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));

    form->cmd_StartStopClick();
    Run(3, 1000);
    form->mHistory->trigger();
    ASSERT_NE(History(*link), nullptr);
    EXPECT_TRUE(link->History()->isVisible());
    EXPECT_EQ(History(*link)->History().Pieces, 3) << "what is not yet written shows too";
    Run(4, 1000);
    EXPECT_EQ(form->Count(), 7);
    History(*link)->Refresh();
    EXPECT_EQ(History(*link)->History().Pieces, 7);
    link.reset();
    EXPECT_FALSE(form->History1->isVisible());
}

// Every orderly end (here the session's) writes the record's last batch,
// with the run's STOP, before the program goes on to end.
TEST_F(RecordLinkTest, TheOrderlyEndWritesTheRecord)
{
    Make();
    auto link = Link();
    ConnectOrderlyEnd(*form);
    form->cmd_StartStopClick();
    Run(3, 800);
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    DisconnectOrderlyEnd();
    EXPECT_EQ(StoredPieces(), 3);
    const std::vector<TEventRecord> events = StoredEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().Word, "STOP");
    EXPECT_EQ(events.back().Count, 3);
}

// A lost port is no stoppage: with StopAfter set, a stoppage going on ends
// when the port is lost, the digits stay grey, none begins while it is
// lost, and the record keeps the loss apart, with its beginning and end, for
// the history; the quiet time starts again when the port is back.
TEST_F(RecordLinkTest, ALostPortIsALossNotAStoppage)
{
    auto line = ports.Add("COM3");
    settings.Keys["\\Software\\count"]["Port"] = std::int32_t{3};
    Make();
    auto link = Link();
    link->SetStopAfter(30);
    form->cmd_StartStopClick();
    Run(3, 1000);
    const std::int64_t lastPiece = utcNow;
    Pass(31000);
    link->Watch().Check();
    ASSERT_TRUE(form->InStoppage());

    ports.Remove("COM3");
    line->BreakWaits();
    ASSERT_TRUE(PumpUntil([&] { return form->PortLost(); }));
    const std::int64_t lost = utcNow;
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->InStoppage());
    EXPECT_EQ(form->Label_Counter->FontColor(), ToQColor(clGray));
    Pass(120000);
    link->Watch().Check();
    EXPECT_FALSE(form->InStoppage()) << "no stoppage while the port is lost";
    EXPECT_FALSE(link->Watch().CheckTimer().isActive());
    EXPECT_EQ(form->Label_Counter->FontColor(), ToQColor(clGray));

    auto back = ports.Add("COM3");
    QMetaObject::invokeMethod(form->ReconnectTimer, "timeout");
    ASSERT_FALSE(form->PortLost());
    const std::int64_t found = utcNow;
    Pass(29000);
    link->Watch().Check();
    EXPECT_FALSE(form->InStoppage()) << "the quiet time starts when the port is back";
    Pass(2000);
    link->Watch().Check();
    EXPECT_TRUE(form->InStoppage());
    Run(1, 1000);
    form->cmd_StartStopClick();
    ASSERT_TRUE(link->Finish());

    TRecordStore reader(Db(), TRecordStore::TMode::ReadOnly);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Stoppages(INT64_MIN, INT64_MAX),
              (std::vector<TStoppageRecord>{{lastPiece, lost, 3600}, {found, found + 32000, 3600}}));
    EXPECT_EQ(reader.Losses(INT64_MIN, INT64_MAX), (std::vector<TLossRecord>{{lost, found, 3600}}));
    const TDayHistory day = TDayHistory::Build(link->Keeper(), QDate(2026, 12, 11), QTimeZone("Europe/Berlin"),
                                               TShiftPlan::ParseOrDefault(QString()), utcNow);
    ASSERT_EQ(day.LossSpans.size(), 1u);
    EXPECT_EQ(day.LossSpans[0], (TTimeSpan{lost, found}));
}

// A Shifts value that cannot be read at the start is said once on standard
// error, and the default shifts are used.
TEST_F(RecordLinkTest, AnUnreadableShiftsValueIsSaidOnce)
{
    settings.Keys["\\Software\\count"]["Shifts"] = std::string("6-14,14-22");
    Make();
    testing::internal::CaptureStderr();
    auto link = Link();
    form->mHistory->trigger();
    form->mHistory->trigger();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Shifts, \"6-14,14-22\", cannot be read"), std::string::npos) << err;
    EXPECT_EQ(err.find("Shifts,"), err.rfind("Shifts,")) << "once";
    ASSERT_NE(History(*link), nullptr);
    ASSERT_EQ(History(*link)->History().Shifts.size(), 3u);
    EXPECT_EQ(History(*link)->History().Shifts[0].Name, QStringLiteral("06:00-14:00"));

    link.reset();
    form.reset();
    settings.Keys["\\Software\\count"]["Shifts"] = std::string("07:00,19:00");
    Make();
    testing::internal::CaptureStderr();
    link = Link();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Shifts,"), std::string::npos);
}

// A Shifts value that cannot be read reaches the history window, which
// names it.
TEST_F(RecordLinkTest, TheHistoryNamesAShiftPlanThatCannotBeRead)
{
    Make();
    auto link = Link();
    link->SetShifts("06:00;14:00");
    form->mHistory->trigger();
    ASSERT_NE(History(*link), nullptr);
    EXPECT_TRUE(History(*link)->PlanNote()->isVisible());
    EXPECT_TRUE(History(*link)->PlanNote()->text().contains(QStringLiteral("\"06:00;14:00\"")));
}

// The record's settings are the link's: written only once set, and then kept
// by the window's saves.
TEST_F(RecordLinkTest, StopAfterAndShiftsAreStoredOnlyOnceSet)
{
    const auto stored = [this](const char* name) { return settings.Keys.at("\\Software\\count").count(name); };
    Make();
    auto link = Link();
    EXPECT_EQ(link->StopAfter(), 0);
    EXPECT_EQ(link->Shifts(), "06:00,14:00,22:00");
    link.reset();
    form.reset();
    EXPECT_EQ(stored("StopAfter"), 0u);
    EXPECT_EQ(stored("Shifts"), 0u);
    settings.Keys["\\Software\\count"]["StopAfter"] = std::int32_t{45};
    settings.Keys["\\Software\\count"]["Shifts"] = std::string("07:00,19:00");
    Make();
    link = Link();
    EXPECT_EQ(link->StopAfter(), 45);
    EXPECT_EQ(link->Shifts(), "07:00,19:00");
    link.reset();
    form.reset();
    EXPECT_EQ(std::get<std::int32_t>(Stored("StopAfter")), 45);
    EXPECT_EQ(std::get<std::string>(Stored("Shifts")), "07:00,19:00");
}

// A value the link is given is stored at once, the other stays unset, and
// the stoppage watch goes by the new time.
TEST_F(RecordLinkTest, ANewStopAfterIsStoredAtOnceAndWatched)
{
    Make();
    auto link = Link();
    link->SetStopAfter(20);
    EXPECT_EQ(std::get<std::int32_t>(Stored("StopAfter")), 20);
    EXPECT_EQ(settings.Keys.at("\\Software\\count").count("Shifts"), 0u);
    form->cmd_StartStopClick();
    Run(3, 1000);
    utcNow += 21000;
    ticks.Advance(21000);
    link->Watch().Check();
    EXPECT_TRUE(form->InStoppage());
    link->SetShifts("06:00,18:00");
    EXPECT_EQ(std::get<std::string>(Stored("Shifts")), "06:00,18:00");
    link.reset();
    Make();
    link = Link();
    EXPECT_EQ(link->StopAfter(), 20);
    EXPECT_EQ(link->Shifts(), "06:00,18:00");
}

// With a target, this shift's count comes from the record, so the pieces
// counted before the program started still count; the shift dialog sets the
// record's stoppage time, and the history shows each shift's target and how
// far it is from it.
TEST_F(RecordLinkTest, TheShiftsPaceTakesItsCountFromTheRecord)
{
    Make();
    auto link = Link();
    form->cmd_StartStopClick();
    Run(30, 1000);
    form->cmd_StartStopClick();
    link.reset();
    form.reset();

    settings.Keys["\\Software\\count"]["Target"] = std::int32_t{480};
    Make();
    const QTimeZone berlin("Europe/Berlin");
    TShiftLink shifts(*form, TLocalClock([this] { return utcNow; },
                                         [&berlin](std::int64_t utcMs) {
                                             return berlin.offsetFromUtc(
                                                 QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc()));
                                         }));
    EXPECT_EQ(shifts.State().Count, 0);
    link = Link();
    link->JoinShifts(shifts);
    EXPECT_EQ(shifts.State().Name, "14:00-22:00");
    EXPECT_EQ(shifts.State().Count, 30);
    form->cmd_StartStopClick();
    Run(5, 1000);
    EXPECT_EQ(shifts.Pace().Now().Count, 35);

    // A stoppage time that the line has already stood still for, with HALT/GO.
    utcNow += 50000;
    ticks.Advance(50000);
    TShiftDialogValues values;
    values.Shifts = shifts.ShiftsText();
    values.Targets = shifts.Pace().Targets();
    values.StopAfter = 45;
    values.ReportZones = form->ReportZones | 2;
    shifts.Apply(values);
    EXPECT_EQ(link->StopAfter(), 45);
    EXPECT_EQ(std::get<std::int32_t>(Stored("StopAfter")), 45);
    EXPECT_TRUE(form->InStoppage());
    EXPECT_EQ(Lines().back(), "35\tHALT\t14:03:27");

    form->mHistory->trigger();
    ASSERT_NE(History(*link), nullptr);
    const QTableWidget* table = History(*link)->ShiftTable();
    ASSERT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QStringLiteral("Target"));
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QStringLiteral("Difference"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("35"));
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("480"));
    // At 14:04:52, 480 in 8 hours expects 4 pieces.
    EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("+31"));
    EXPECT_EQ(table->item(1, 3)->toolTip(), QStringLiteral("Expected by now: 4 of 480"));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("-480")) << "the morning shift made nothing";
    EXPECT_TRUE(table->item(2, 3)->text().isEmpty()) << "the night shift has not begun";
    link.reset();
}

#endif
