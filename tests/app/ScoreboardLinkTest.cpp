#include "tests/app/FormMainFixture.h"

#include "app/BoardPlacement.h"
#include "app/TScoreboardLink.h"
#include "app/TShiftLink.h"
#include "app/mainwindow/TFramePacer.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "dialogs/TFormConfig.h"
#include "gauge/TAnalogMeter.h"
#include "scoreboard/TScoreboard.h"
#include "tests/shift/ShiftTestClock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

class ScoreboardLinkTest : public FormMainTest {
protected:
    std::unique_ptr<TScoreboardLink> Link() { return std::make_unique<TScoreboardLink>(*form); }
    bool StoredAny() const
    {
        const auto key = settings.Keys.find("\\Software\\count");
        if (key == settings.Keys.end())
            return false;
        for (const auto& [name, value] : key->second)
            if (name.rfind("Scoreboard", 0) == 0)
                return true;
        return false;
    }
};

std::vector<std::string> PopupItems(const QMenu& menu)
{
    std::vector<std::string> items;
    for (const QAction* a : menu.actions())
        if (a->isVisible())
            items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return items;
}

} // namespace

// What the main window counts reaches the board through the counting
// observer seam: pieces, the run's count, a reset, the rate and its zone, a
// stoppage; a board opened later shows the state of the moment.
TEST_F(ScoreboardLinkTest, TheCountingReachesTheBoardThroughTheSeam)
{
    TFormMain& f = Make();
    f.Label_Counter->SetTag(41);
    auto link = Link();
    const TScoreboardModel& m = link->Model();
    EXPECT_EQ(m.Count(), 41) << "told on joining";
    f.cmd_StartStopClick();
    Pulses(8, 500); // seven intervals of 500 ms: 7200 an hour
    EXPECT_EQ(m.Count(), 49);
    EXPECT_EQ(m.RateText(), "7\u2009200");
    EXPECT_EQ(m.RateZone(), TRateZone::Ok);
    f.StoppageBegan();
    EXPECT_EQ(m.Face(), TScoreboardModel::TFace::Stoppage);
    EXPECT_EQ(m.RateText(), "0") << "the needle's drop";
    f.StoppageEnded(true);
    EXPECT_EQ(m.Face(), TScoreboardModel::TFace::Counting);
    f.mResetClick();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(link->Board(), nullptr) << "the window is made when first shown";
    link->Scoreboard1Click();
    ASSERT_NE(link->Board(), nullptr);
    EXPECT_EQ(link->Board()->windowTitle(), "Scoreboard");
}

// The shifts' pace reaches the board: with a target, this shift's count,
// the count expected by now and the difference, followed as the shift goes
// on; a shift without a target shows no shift row, and a target set later
// brings the rows.
TEST_F(ScoreboardLinkTest, TheShiftsPaceShowsWhileTheShiftHasATarget)
{
    settings.Keys["\\Software\\count"]["Target"] = std::int32_t{480};
    TShiftTestClock wall;
    wall.now = TShiftTestClock::Cet(2026, 12, 11, 9, 0);
    TFormMain& f = Make();
    TShiftLink shifts(f, wall.Clock());
    auto link = Link();
    link->FollowShifts(shifts);
    const TScoreboardModel& m = link->Model();
    ASSERT_TRUE(m.ShowsTarget());
    EXPECT_EQ(m.ShiftCaption(), "This shift 06:00-14:00");
    f.cmd_StartStopClick();
    Pulses(200, 100);
    shifts.Refresh();
    EXPECT_EQ(m.ShiftCountText(), "200");
    EXPECT_EQ(m.ExpectedText(), "180");
    EXPECT_EQ(m.DifferenceText(), "+20");
    EXPECT_FALSE(m.Behind());
    wall.now = TShiftTestClock::Cet(2026, 12, 11, 10, 0);
    shifts.Refresh();
    EXPECT_EQ(m.DifferenceText(), "\u221240");
    EXPECT_TRUE(m.Behind());

    TShiftDialogValues none;
    none.Shifts = TShiftTimes::Default;
    none.Targets = TShiftTargets(0, {});
    none.ReportZones = f.ReportZones;
    shifts.Apply(none);
    EXPECT_FALSE(m.ShowsShift()) << "no target, no shift row";
    EXPECT_EQ(m.CountText(), "200") << "the count stays";
    TShiftDialogValues some = none;
    some.Targets = TShiftTargets(800, {});
    shifts.Apply(some);
    EXPECT_TRUE(m.ShowsTarget());
    EXPECT_EQ(m.ExpectedText(), "400");
    link.reset();
}

// The title is the gauge's caption (the Title setting), taken again when
// the configuration dialog's values are taken over.
TEST_F(ScoreboardLinkTest, TheTitleFollowsTheTitleSetting)
{
    settings.Keys["\\Software\\count"]["Title"] = std::string("Line 2 \u2013 bottling");
    TFormMain& f = Make();
    auto link = Link();
    EXPECT_EQ(link->Model().Title(), "Line 2 \u2013 bottling");
    TFormConfig config(&f);
    f.SetDialogs(&config, nullptr);
    QTimer::singleShot(0, &config, [&] {
        config.eTitle->setText(QStringLiteral("Line 3"));
        config.bOK->click();
    });
    f.mCFG->trigger();
    EXPECT_EQ(link->Model().Title(), "Line 3");
}

// "Scoreboard .." below "History .."; F11 in the main window puts the board
// full screen on the main window's screen without taking the keys from it,
// and again leaves full screen; closing the board changes nothing else.
TEST_F(ScoreboardLinkTest, PopupItemAndF11)
{
    TFormMain& f = Make();
    f.SetHistoryHandler([] {});
    auto link = Link();
    EXPECT_EQ(PopupItems(*f.PopupMenu1),
              (std::vector<std::string>{"Configuration ..\tCtrl+C", "Protocol ..\tCtrl+P", "History ..\tCtrl+H",
                                        "Scoreboard ..\tF11", "Hardware", "Help", "-", "Exit"}));
    f.show();
    QApplication::setActiveWindow(&f);
    f.cmd_StartStopClick();
    Pulses(3, 1000);

    link->mScoreboard->trigger();
    TScoreboard* board = link->Board();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->isVisible());
    EXPECT_TRUE(board->FullScreen());
    EXPECT_EQ(board->screen(), f.screen());
    EXPECT_TRUE(board->testAttribute(Qt::WA_ShowWithoutActivating));
    link->mScoreboard->trigger();
    EXPECT_FALSE(board->FullScreen());
    EXPECT_TRUE(board->isVisible());

    board->close();
    EXPECT_FALSE(board->isVisible());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.RunState(), 1);
    EXPECT_EQ(f.Count(), 3);
    EXPECT_FALSE(board->testAttribute(Qt::WA_QuitOnClose)) << "the main window alone ends the program";

    link->Scoreboard1->trigger();
    EXPECT_TRUE(board->isVisible());
    EXPECT_FALSE(board->FullScreen());
    f.cmd_StartStopClick();
}

// Nothing is stored of a board never shown. Shown, its screen, normal
// geometry and full-screen state are kept, and a board shown when the
// program ended (also by an end request, which closes every window) comes
// back at the next start.
TEST_F(ScoreboardLinkTest, ItsPlaceIsStoredOnceShownAndComesBack)
{
    Make();
    Link().reset();
    form.reset();
    EXPECT_FALSE(StoredAny());

    Make();
    auto link = Link();
    link->Scoreboard1Click();
    link->Board()->setGeometry(40, 50, 400, 300);
    link->Board()->SetFullScreen(true);
    link.reset(); // the program ends with the board shown
    form.reset();
    const std::string screen = QGuiApplication::primaryScreen()->name().toStdString();
    EXPECT_EQ(std::get<std::string>(Stored("ScoreboardScreen")), screen);
    EXPECT_EQ(std::get<std::int32_t>(Stored("ScoreboardLeft")), 40);
    EXPECT_EQ(std::get<std::int32_t>(Stored("ScoreboardTop")), 50);
    EXPECT_EQ(std::get<std::int32_t>(Stored("ScoreboardWidth")), 400);
    EXPECT_EQ(std::get<std::int32_t>(Stored("ScoreboardHeight")), 300);
    EXPECT_EQ(std::get<std::int32_t>(Stored("ScoreboardFull")), 1);
    EXPECT_EQ(std::get<std::int32_t>(Stored("ScoreboardOpen")), 1);

    Make();
    link = Link();
    QCoreApplication::processEvents();
    ASSERT_NE(link->Board(), nullptr);
    EXPECT_TRUE(link->Board()->isVisible());
    EXPECT_TRUE(link->Board()->FullScreen());
    EXPECT_EQ(link->Board()->normalGeometry(), QRect(40, 50, 400, 300));
    link->Board()->close();
    EXPECT_EQ(std::get<std::int32_t>(Stored("ScoreboardOpen")), 0);

    // An end request (SIGTERM, the session's end) ends the main window and
    // then closes all windows: the board was shown when the program ended.
    form->show();
    link->Scoreboard1Click();
    form->EndOrderly();
    QApplication::closeAllWindows();
    EXPECT_FALSE(link->Board()->isVisible());
    EXPECT_EQ(std::get<std::int32_t>(Stored("ScoreboardOpen")), 1);
    link.reset();
    EXPECT_EQ(std::get<std::int32_t>(Stored("ScoreboardOpen")), 1);
}

// The board shows at the count panel's pace: while the panel holds its
// showing back, so does the board.
TEST_F(ScoreboardLinkTest, TheBoardIsPacedWithTheCountPanel)
{
    TFormMain& f = Make();
    auto link = Link();
    link->Scoreboard1Click();
    std::int64_t now = 1000;
    f.FramePacer->SetClock([&] { return now; });
    f.cmd_StartStopClick();
    f.CountPulse(); // shown at once
    f.CountPulse(); // within the frame: held back
    ASSERT_TRUE(f.FramePacer->Holding());
    EXPECT_FALSE(link->Board()->updatesEnabled());
    EXPECT_EQ(link->Model().Count(), 2) << "the model has every piece";
    f.FramePacer->Present();
    EXPECT_TRUE(link->Board()->updatesEnabled());
}

// Where the board opens: where it was, on a screen still there; on the
// primary screen and not full screen when its screen has gone; on the main
// window's screen the first time and for F11.
TEST(BoardPlacement, ScreensThatCameAndWent)
{
    const std::vector<TBoardScreen> screens = {{"eDP-1", {0, 0, 1366, 738}}, {"HDMI-1", {1366, 0, 1920, 1080}}};
    const TBoardPlace onTv{"HDMI-1", {1500, 100, 960, 540}, true};
    struct Case {
        const char* name;
        std::optional<TBoardPlace> stored;
        std::vector<TBoardScreen> screens;
        std::size_t mainScreen;
        TBoardPlace expected;
    };
    const Case cases[] = {
        {"first time", std::nullopt, screens, 1, {"HDMI-1", {1366 + 480, 270, 960, 540}, false}},
        {"its screen is there", onTv, screens, 0, onTv},
        {"its screen has gone", onTv, {screens[0]}, 0, {"eDP-1", {203, 99, 960, 540}, false}},
        {"off its screen's edge",
         TBoardPlace{"eDP-1", {5000, -900, 400, 300}, false},
         screens,
         0,
         {"eDP-1", {966, 0, 400, 300}, false}},
        {"larger than the screen",
         TBoardPlace{"eDP-1", {0, 0, 4000, 3000}, true},
         screens,
         0,
         {"eDP-1", {0, 0, 1366, 738}, true}},
        {"no screen at all", onTv, {}, 0, onTv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBoardPlace p = PlaceBoard(c.stored, c.screens, 0, c.mainScreen);
        EXPECT_EQ(p.Screen, c.expected.Screen);
        EXPECT_EQ(
            std::tie(p.Normal.Left, p.Normal.Top, p.Normal.Width, p.Normal.Height),
            std::tie(c.expected.Normal.Left, c.expected.Normal.Top, c.expected.Normal.Width, c.expected.Normal.Height));
        EXPECT_EQ(p.Full, c.expected.Full);
    }
    // F11: full screen where the main window is, its normal place kept there.
    const TBoardPlace full = PlaceBoardFullOn(onTv, screens, 1);
    EXPECT_TRUE(full.Full);
    EXPECT_EQ(full.Normal.Left, 1500);
    const TBoardPlace elsewhere = PlaceBoardFullOn(onTv, screens, 0);
    EXPECT_EQ(elsewhere.Screen, "eDP-1");
    EXPECT_EQ(elsewhere.Normal.Width, 683);
}
