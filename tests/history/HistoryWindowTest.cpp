#include "history/THistoryChart.h"
#include "history/THistoryWindow.h"
#include "record/sqlite/TRecordStore.h"
#include "tests/platform/TempFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QTimeZone kBerlin("Europe/Berlin");
const QDate kDay(2026, 12, 11);

std::int64_t LocalMs(int h, int mi, const QDate& day = kDay)
{
    return QDateTime(day, QTime(h, mi), kBerlin).toMSecsSinceEpoch();
}

// A record in a temporary folder around the night of 11 to 12 December:
// the night shift before (05:50), pieces from 08:00 to 08:44, at 13:15, at
// 23:50 and after midnight (00:10, 01:00), the next morning's shift (06:05);
// stoppages from 10:00 to 10:40 and from 23:55 to 00:05.
class HistoryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.Open());
        TRecordBatch b;
        const auto add = [&b](std::int64_t ms, std::int64_t pieces) {
            b.Minutes.push_back({ms / 60000, 3600, pieces, 60000});
        };
        add(LocalMs(5, 50), 4);
        for (int m = 0; m < 45; ++m)
            add(LocalMs(8, m), 10 + m % 5);
        add(LocalMs(13, 15), 30);
        add(LocalMs(23, 50), 5);
        add(LocalMs(0, 10, kDay.addDays(1)), 6);
        add(LocalMs(1, 0, kDay.addDays(1)), 7);
        add(LocalMs(6, 5, kDay.addDays(1)), 100);
        b.Stoppages.push_back({LocalMs(10, 0), LocalMs(10, 40), 3600});
        b.Stoppages.push_back({LocalMs(23, 55), LocalMs(0, 5, kDay.addDays(1)), 3600});
        ASSERT_TRUE(store.Write(b));
    }

    std::unique_ptr<THistoryWindow> Window(const QString& plan = QStringLiteral("06:00,14:00,22:00"))
    {
        auto w = std::make_unique<THistoryWindow>(store, TShiftPlan::ParseOrDefault(plan), kBerlin,
                                                  [this] { return now; });
        w->resize(1000, 600);
        return w;
    }

    TTempFolder dir;
    TRecordStore store{QString::fromStdString((dir.Path() / "count.sqlite").string())};
    // In the night shift that began on 11 December.
    std::int64_t now = LocalMs(3, 0, kDay.addDays(1));
};

std::int64_t Sum(const std::vector<std::int64_t>& v)
{
    std::int64_t sum = 0;
    for (std::int64_t x : v)
        sum += x;
    return sum;
}

// The chart's pixels: bars stand where quarters have pieces and nowhere
// else, with sharp edges; the stoppages are shaded; the next day's hours
// are tinted; the running count ends at the present.
void ExpectChartPixels(const QImage& image, const THistoryChart& chart, std::int64_t now)
{
    const qreal dpr = image.devicePixelRatio();
    const auto at = [&](double x, double y) { return image.pixelColor(QPointF(x * dpr, y * dpr).toPoint()); };
    const THistoryChartModel& m = chart.Model();
    const double quarter = chart.XOf(m.BeginUtcMs() + TDayHistory::QuarterMs) - chart.XOf(m.BeginUtcMs());
    for (std::size_t q = 0; q < m.QuarterPieces().size(); ++q) {
        SCOPED_TRACE(q);
        const std::int64_t pieces = m.QuarterPieces()[q];
        const double centre = chart.XOf(m.FirstQuarterUtcMs() + static_cast<std::int64_t>(q) * TDayHistory::QuarterMs) +
                              quarter / 2;
        const QColor c = at(centre, chart.PiecesY(pieces > 0 ? pieces / 2.0 : 0.5));
        if (pieces <= 0) {
            EXPECT_NE(c, THistoryChart::BarColor);
            continue;
        }
        EXPECT_EQ(c, THistoryChart::BarColor);
        if (q < 8 || q > 10)
            continue;
        // The bars of 08:00 to 08:45 on the white plot, near their tops
        // (above the running count): across a quarter's width, bar or white
        // or grey, nothing blended; the bar fills most of it.
        const int y = static_cast<int>(chart.PiecesY(static_cast<double>(pieces) * 0.95) * dpr);
        const double left = centre - quarter / 2;
        int barPixels = 0;
        for (int x = static_cast<int>(std::ceil(left * dpr)); x < static_cast<int>((left + quarter) * dpr); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p == THistoryChart::BarColor)
                ++barPixels;
            else
                EXPECT_TRUE(p.red() == p.green() && p.green() == p.blue()) << "blended at device x " << x;
        }
        EXPECT_GE(barPixels, static_cast<int>(quarter * 0.7 * dpr));
        EXPECT_LE(barPixels, static_cast<int>(quarter * 0.9 * dpr) + 1);
    }
    // Between the grid's lines: 10:15 lies in a stoppage, amber over the
    // white plot; 04:00 the next morning has the next day's tint.
    const double free = chart.PiecesY(static_cast<double>(m.PiecesScale().Max) * 0.3);
    const QColor shade = at(chart.XOf(LocalMs(10, 15)), free);
    EXPECT_GT(shade.red(), 240);
    EXPECT_LT(shade.blue(), 200);
    EXPECT_EQ(at(chart.XOf(LocalMs(4, 0, kDay.addDays(1))), free), THistoryChart::NextDayColor);
    // The running count ends at the present, in a dot.
    const TCountPoint last = m.CountLine().back();
    EXPECT_EQ(last.UtcMs, now);
    EXPECT_EQ(at(chart.XOf(now), chart.CountY(static_cast<double>(last.Count))), THistoryChart::CountColor);
    EXPECT_NE(at(chart.XOf(now) + 8, chart.CountY(static_cast<double>(last.Count))), THistoryChart::CountColor);
}

} // namespace

// At 03:00 the night shift of 11 December still runs: that day is today,
// its shifts are shown whole, and the chart holds exactly what the table's
// rows hold, also after midnight.
TEST_F(HistoryWindowTest, TableAndChartCoverTheSameSpanAroundMidnight)
{
    auto w = Window();
    EXPECT_EQ(w->Today(), kDay);
    ASSERT_EQ(w->Day(), kDay);
    EXPECT_FALSE(w->NextButton()->isEnabled()) << "nothing after today";

    const QTableWidget* table = w->ShiftTable();
    ASSERT_EQ(table->rowCount(), 3);
    const QStringList names{QStringLiteral("06:00-14:00"), QStringLiteral("14:00-22:00"),
                            QStringLiteral("22:00-06:00")};
    const QStringList pieces{QStringLiteral("570"), QStringLiteral("0"), QStringLiteral("18")};
    std::int64_t rows = 0;
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(table->item(r, 0)->text(), names[r]);
        EXPECT_EQ(table->item(r, 1)->text(), pieces[r]);
        rows += table->item(r, 1)->text().toLongLong();
    }
    const THistoryChartModel& chart = w->Chart()->Model();
    EXPECT_EQ(Sum(chart.QuarterPieces()), rows);
    EXPECT_EQ(chart.BeginUtcMs(), LocalMs(6, 0));
    EXPECT_EQ(chart.EndUtcMs(), LocalMs(6, 0, kDay.addDays(1)));
    EXPECT_EQ(chart.NextDayUtcMs(), LocalMs(0, 0, kDay.addDays(1)));
    // The stoppage across midnight counts whole for the night shift.
    EXPECT_EQ(table->item(2, 3)->text(), QStringLiteral("10 min 0 s"));
    EXPECT_EQ(chart.Shades().back().Span.EndUtcMs, LocalMs(0, 5, kDay.addDays(1)));

    // A day back: its night shift reaches into this morning (05:50).
    w->PreviousButton()->click();
    EXPECT_EQ(w->Day(), kDay.addDays(-1));
    EXPECT_EQ(w->ShiftTable()->item(2, 1)->text(), QStringLiteral("4"));
    EXPECT_EQ(Sum(w->Chart()->Model().QuarterPieces()), 4);
    EXPECT_TRUE(w->NextButton()->isEnabled());
    w->NextButton()->click();
    EXPECT_EQ(w->History().Pieces, rows);
}

// Durations below an hour show their seconds; an hour or more hours and
// minutes.
TEST_F(HistoryWindowTest, ShortDurationsShowSeconds)
{
    struct TCase {
        std::int64_t ms;
        const char* text;
    };
    for (const TCase& c : {TCase{0, "0 s"}, TCase{26000, "26 s"}, TCase{26499, "26 s"}, TCase{59600, "1 min 0 s"},
                           TCase{266000, "4 min 26 s"}, TCase{3599400, "59 min 59 s"}, TCase{3599600, "1:00"},
                           TCase{3900000, "1:05"}, TCase{36 * 3600000LL + 29999, "36:00"}})
        EXPECT_EQ(THistoryWindow::DurationText(c.ms), QString::fromLatin1(c.text)) << c.ms;

    // A 26 s run of 43 pieces.
    TRecordBatch b;
    b.Minutes.push_back({LocalMs(14, 30) / 60000, 3600, 43, 26000});
    ASSERT_TRUE(store.Write(b));
    auto w = Window();
    w->ShowDay(kDay);
    EXPECT_EQ(w->ShiftTable()->item(1, 1)->text(), QStringLiteral("43"));
    EXPECT_EQ(w->ShiftTable()->item(1, 2)->text(), QStringLiteral("26 s"));
    EXPECT_EQ(w->ShiftTable()->item(1, 4)->text(), QStringLiteral("5954"));
    EXPECT_EQ(w->ShiftTable()->item(0, 2)->text(), QStringLiteral("46 min 0 s"));
}

// Esc closes; Left and Right (also with Alt) go a day back and forth, not
// past today; Home goes to today. The keys work wherever the focus is.
TEST_F(HistoryWindowTest, Keys)
{
    auto w = Window();
    w->show();
    QApplication::setActiveWindow(w.get());
    w->ExportButton()->setFocus();
    QCoreApplication::processEvents();
    struct TStep {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QDate day;
    };
    for (const TStep& s :
         {TStep{Qt::Key_Left, Qt::NoModifier, kDay.addDays(-1)}, TStep{Qt::Key_Left, Qt::AltModifier, kDay.addDays(-2)},
          TStep{Qt::Key_Right, Qt::NoModifier, kDay.addDays(-1)}, TStep{Qt::Key_Home, Qt::NoModifier, kDay},
          TStep{Qt::Key_Right, Qt::AltModifier, kDay}, TStep{Qt::Key_Right, Qt::NoModifier, kDay},
          TStep{Qt::Key_Left, Qt::NoModifier, kDay.addDays(-1)}, TStep{Qt::Key_Right, Qt::AltModifier, kDay}}) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QTest::keyClick(target, s.key, s.modifiers);
        EXPECT_EQ(w->Day(), s.day) << QKeySequence(s.key | s.modifiers).toString().toStdString();
    }
    ASSERT_TRUE(w->isVisible());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// "Export CSV .." writes the minutes of the shifts shown, from 06:00 to
// 06:00 the next morning, and says where.
TEST_F(HistoryWindowTest, ExportWritesTheShiftsShownAndSaysWhere)
{
    auto w = Window();
    EXPECT_TRUE(w->ExportNote()->isHidden());
    const QString file = QString::fromStdString((dir.Path() / "day.csv").string());
    EXPECT_TRUE(w->ExportTo(file).isEmpty());
    const std::string csv = ReadWholeFile(file.toStdString());
    EXPECT_EQ(csv.rfind("local_time,pieces,running_seconds\r\n2026-12-11T08:00:00+01:00,10,60\r\n", 0), 0u);
    EXPECT_NE(csv.find("\r\n2026-12-11T23:50:00+01:00,5,60\r\n2026-12-12T00:10:00+01:00,6,60\r\n"
                       "2026-12-12T01:00:00+01:00,7,60\r\n"),
              std::string::npos);
    EXPECT_EQ(csv.find("T05:50"), std::string::npos) << "the night before";
    EXPECT_EQ(csv.find("T06:05"), std::string::npos) << "the next morning";
    EXPECT_FALSE(w->ExportNote()->isHidden());
    EXPECT_TRUE(w->ExportNote()->text().contains(QDir::toNativeSeparators(file)))
        << w->ExportNote()->text().toStdString();
    EXPECT_TRUE(w->ExportNote()->text().contains(QStringLiteral("49 minutes")));

    const QString nowhere = QString::fromStdString((dir.Path() / "no" / "day.csv").string());
    EXPECT_TRUE(w->ExportTo(nowhere).contains(QDir::toNativeSeparators(nowhere)));
}

// A shift plan that cannot be read is named; the default plan is shown.
TEST_F(HistoryWindowTest, AShiftPlanThatCannotBeReadIsNamed)
{
    auto w = Window(QStringLiteral("06:00;14:00"));
    EXPECT_FALSE(w->PlanNote()->isHidden());
    EXPECT_TRUE(w->PlanNote()->text().contains(QStringLiteral("\"06:00;14:00\"")))
        << w->PlanNote()->text().toStdString();
    EXPECT_TRUE(w->PlanNote()->text().contains(QStringLiteral("06:00, 14:00, 22:00")));
    EXPECT_EQ(w->ShiftTable()->rowCount(), 3);
    EXPECT_TRUE(Window()->PlanNote()->isHidden());
}

// The chart painted at 100 % and at 200 % (and at the screen's own scale:
// ctest runs this once more at QT_SCALE_FACTOR=2), and the whole window as
// a screenshot.
TEST_F(HistoryWindowTest, ChartPixelsAtEachScale)
{
    auto w = Window();
    w->show();
    QCoreApplication::processEvents();
    const THistoryChart& chart = *w->Chart();
    for (qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        QImage image((QSizeF(chart.size()) * dpr).toSize(), QImage::Format_ARGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::black);
        w->Chart()->render(&image);
        ExpectChartPixels(image, chart, now);
    }
    {
        SCOPED_TRACE("grab");
        ExpectChartPixels(w->Chart()->grab().toImage(), chart, now);
    }

    QImage window(w->size() * 2, QImage::Format_ARGB32);
    window.setDevicePixelRatio(2);
    window.fill(Qt::white);
    w->render(&window);
    if (const QByteArray folder = qgetenv("PIECECOUNT_SCREENSHOTS"); !folder.isEmpty())
        window.save(QString::fromLocal8Bit(folder) + QStringLiteral("/history.png"));
}

// The history is painted by the program: neither Qt Charts nor the Qt
// OpenGL it brings are loaded with it.
TEST(HistoryLinks, NeitherQtChartsNorQtOpenGL)
{
#ifndef __linux__
    GTEST_SKIP() << "reads /proc/self/maps";
#else
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    ASSERT_TRUE(loaded.contains("libQt6Widgets"));
    EXPECT_FALSE(loaded.contains("libQt6Charts"));
    EXPECT_FALSE(loaded.contains("libQt6OpenGL"));
#endif
}
