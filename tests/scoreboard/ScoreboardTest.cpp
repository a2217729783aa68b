#include "scoreboard/TScoreboard.h"
#include "scoreboard/TScoreboardModel.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPaintEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// A shift of a day's plan with its count and, maybe, a target.
TShiftState Shift(std::int64_t count, std::optional<std::int32_t> target, std::int64_t expected)
{
    TShiftState s;
    s.Index = 1;
    s.Name = "06:00-14:00";
    s.Count = count;
    s.Target = target;
    s.Expected = expected;
    return s;
}

// The rows of `image` within `area` that hold a pixel of `colour` (give or
// take the antialiasing): first and last row, or (-1, -1).
std::pair<int, int> RowsWith(const QImage& image, const QRect& area, const QColor& colour)
{
    int first = -1, last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
                std::abs(c.blue() - colour.blue()) < 8) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    return {first, last};
}

int Height(std::pair<int, int> rows)
{
    return rows.first < 0 ? 0 : rows.second - rows.first + 1;
}

bool Holds(const QImage& image, const QRectF& area, const QColor& colour)
{
    return Height(RowsWith(image, area.toAlignedRect(), colour)) > 0;
}

} // namespace

TEST(ScoreboardModel, NumbersAreGroupedInThrees)
{
    const std::pair<std::int64_t, std::string> table[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1\u2009000"},
        {123456, "123\u2009456"},
        {2147483647, "2\u2009147\u2009483\u2009647"},
        {-179, "\u2212179"},
        {-1000, "\u22121\u2009000"},
        {std::numeric_limits<std::int64_t>::min(), "\u22129\u2009223\u2009372\u2009036\u2009854\u2009775\u2009808"},
    };
    for (const auto& [n, text] : table)
        EXPECT_EQ(TScoreboardModel::Grouped(n), text) << n;
}

// A value set again as it is shown tells nothing, so nothing is painted; a
// change tells which part of the board it changed.
TEST(ScoreboardModel, OnlyWhatIsShownDifferentlyIsTold)
{
    TScoreboardModel m;
    std::vector<unsigned> told;
    m.OnChanged = [&](unsigned parts) { told.push_back(parts); };

    m.SetCount(0);
    m.SetRate(0, TRateZone::None);
    m.SetRate(3600.2, TRateZone::None); // no rate is shown yet: still a dash
    m.SetPortLost(false);
    m.SetStoppage(false);
    m.SetPace(std::nullopt);
    EXPECT_TRUE(told.empty());

    m.SetCount(1);
    m.SetRate(3600.2, TRateZone::Ok);
    m.SetRate(3599.9, TRateZone::Ok); // the same whole number
    EXPECT_EQ(told, (std::vector<unsigned>{TScoreboardModel::PartCount, TScoreboardModel::PartRate}));
    EXPECT_EQ(m.RateText(), "3\u2009600");

    told.clear();
    m.SetPace(Shift(10, std::nullopt, 0)); // the shift row comes
    m.SetPace(Shift(11, std::nullopt, 0));
    m.SetPace(Shift(11, 500, 20)); // the pace row comes
    m.SetPace(Shift(11, 500, 21));
    EXPECT_EQ(told, (std::vector<unsigned>{
                        TScoreboardModel::PartLayout | TScoreboardModel::PartShift, TScoreboardModel::PartShift,
                        TScoreboardModel::PartLayout | TScoreboardModel::PartPace, TScoreboardModel::PartPace}));
}

TEST(ScoreboardModel, TheDifferenceSaysAheadOrBehind)
{
    TScoreboardModel m;
    m.SetPace(Shift(4321, 9000, 4500));
    EXPECT_TRUE(m.Behind());
    EXPECT_EQ(m.DifferenceCaption(), "Behind");
    EXPECT_EQ(m.DifferenceText(), "\u2212179");
    m.SetPace(Shift(4512, 9000, 4500));
    EXPECT_FALSE(m.Behind());
    EXPECT_EQ(m.DifferenceCaption(), "Ahead");
    EXPECT_EQ(m.DifferenceText(), "+12");
    m.SetPace(Shift(4500, 9000, 4500));
    EXPECT_FALSE(m.Behind());
    EXPECT_EQ(m.DifferenceCaption(), "On target");
    EXPECT_EQ(m.DifferenceText(), "0");
    m.SetPace(Shift(4500, std::nullopt, 0)); // no target: no pace row
    EXPECT_FALSE(m.ShowsTarget());
    EXPECT_EQ(m.DifferenceText(), "");
}

// While the port is lost nothing can be said of the line: the lost face wins
// over a stoppage, and the stoppage's face comes back while it lasts.
TEST(ScoreboardModel, TheLostFaceWinsOverAStoppage)
{
    TScoreboardModel m;
    std::vector<unsigned> told;
    m.OnChanged = [&](unsigned parts) { told.push_back(parts); };
    m.SetStoppage(true);
    EXPECT_EQ(m.Face(), TScoreboardModel::TFace::Stoppage);
    m.SetPortLost(true);
    EXPECT_EQ(m.Face(), TScoreboardModel::TFace::Lost);
    m.SetStoppage(false); // unseen while lost
    m.SetStoppage(true);
    m.SetPortLost(false);
    EXPECT_EQ(m.Face(), TScoreboardModel::TFace::Stoppage);
    EXPECT_EQ(told.size(), 3u);
}

class ScoreboardWindow : public ::testing::Test {
protected:
    QImage At(int w, int h)
    {
        board.resize(w, h);
        return board.grab().toImage();
    }

    TScoreboardModel model;
    TScoreboard board{model};
};

// Full screen on a 1920 x 1080 display the count's digits are at least
// 300 pixels high, also with the shift's pace below them; at other sizes
// they keep the same share of the window's height.
TEST_F(ScoreboardWindow, TheCountsDigitsFillTheWindow)
{
    model.SetTitle("Line 2");
    model.SetCount(123456);
    model.SetRate(5877, TRateZone::Ok);
    struct Case {
        int w, h;
        std::optional<TShiftState> pace;
        int atLeast;
    };
    const Case cases[] = {
        {1920, 1080, std::nullopt, 300},
        {1920, 1080, Shift(4321, 9000, 4500), 300},
        {1280, 720, Shift(4321, 9000, 4500), 200},
        {3840, 2160, Shift(4321, 9000, 4500), 600},
        {640, 360, std::nullopt, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << (c.pace ? " with pace" : ""));
        model.SetPace(c.pace);
        const QImage image = At(c.w, c.h);
        const QRect band = board.Layout().Count.Value.toAlignedRect();
        const int digits = Height(RowsWith(image, band, TScoreboard::CountColor()));
        EXPECT_GE(digits, c.atLeast);
        EXPECT_LE(digits, band.height()) << "within its band";
    }
}

// The difference is green when on or ahead of the target's pace and red
// when behind; the rate has the colour of the gauge's zone.
TEST_F(ScoreboardWindow, ColoursTellAheadBehindAndTheZone)
{
    board.SetZoneColors(Qt::red, QColor(0, 255, 0), Qt::yellow);
    model.SetRate(9500, TRateZone::High);
    model.SetPace(Shift(4321, 9000, 4500));
    QImage image = At(1280, 720);
    EXPECT_TRUE(Holds(image, board.Layout().Difference.Value, TScoreboard::BehindColor()));
    EXPECT_FALSE(Holds(image, board.Layout().Difference.Value, TScoreboard::AheadColor()));
    EXPECT_TRUE(Holds(image, board.Layout().Rate.Value, Qt::yellow));

    model.SetPace(Shift(4600, 9000, 4500));
    image = At(1280, 720);
    EXPECT_TRUE(Holds(image, board.Layout().Difference.Value, TScoreboard::AheadColor()));
    EXPECT_FALSE(Holds(image, board.Layout().Difference.Value, TScoreboard::BehindColor()));
}

// The lost port's grey and the stoppage's amber, as on the count panel.
TEST_F(ScoreboardWindow, LostGreyAndStoppageAmber)
{
    model.SetCount(42);
    model.SetStoppage(true);
    QImage image = At(960, 540);
    const QRectF count = board.Layout().Count.Value;
    EXPECT_EQ(image.pixelColor(count.topLeft().toPoint() + QPoint(2, 2)), TScoreboard::StoppageColor());
    EXPECT_TRUE(Holds(image, count, Qt::black));
    model.SetPortLost(true);
    image = At(960, 540);
    EXPECT_TRUE(Holds(image, count, TScoreboard::LostColor()));
    EXPECT_FALSE(Holds(image, count, TScoreboard::StoppageColor()));
}

// Shown, the board paints only what changed, and nothing while nothing does.
TEST_F(ScoreboardWindow, PaintsOnlyWhatChanged)
{
    struct Painted : QObject {
        QRegion region;
        int events = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                ++events;
                region += static_cast<QPaintEvent*>(e)->region();
            }
            return false;
        }
    } painted;
    board.resize(960, 540);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    QCoreApplication::processEvents();
    board.installEventFilter(&painted);

    model.SetCount(0);
    model.SetTitle("");
    model.SetPortLost(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(painted.events, 0);

    model.SetCount(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(painted.events, 1);
    EXPECT_EQ(painted.region.boundingRect(), board.Layout().Count.Whole().toAlignedRect());
    board.removeEventFilter(&painted);
    board.hide();
}

TEST_F(ScoreboardWindow, F11SwitchesFullScreenAndEscLeavesIt)
{
    board.resize(640, 360);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    QTest::keyClick(&board, Qt::Key_Escape);
    EXPECT_FALSE(board.FullScreen());
    EXPECT_TRUE(board.isVisible()) << "Esc does not close it";
    QTest::keyClick(&board, Qt::Key_F11);
    EXPECT_TRUE(board.FullScreen());
    QTest::keyClick(&board, Qt::Key_F11);
    EXPECT_FALSE(board.FullScreen());
    QTest::keyClick(&board, Qt::Key_F11);
    QTest::keyClick(&board, Qt::Key_Escape);
    EXPECT_FALSE(board.FullScreen());
    bool told = false;
    board.OnClosed = [&] { told = true; };
    board.close();
    EXPECT_TRUE(told);
    EXPECT_FALSE(board.isVisible());
}
