#include "history/THistoryWindow.h"
#include "record/sqlite/TRecordStore.h"
#include "tests/platform/TempFolder.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {

const QTimeZone kBerlin("Europe/Berlin");

std::int64_t LocalMs(int h, int mi, const QDate& day = QDate(2026, 12, 11))
{
    return QDateTime(day, QTime(h, mi), kBerlin).toMSecsSinceEpoch();
}

// A record in a temporary folder with pieces from 08:00 to 08:44, at 13:15
// and at 23:50, and a stoppage from 10:00 to 10:40.
class HistoryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.Open());
        TRecordBatch b;
        for (int m = 0; m < 45; ++m)
            b.Minutes.push_back({LocalMs(8, m) / 60000, 3600, 10 + m % 5, 60000});
        b.Minutes.push_back({LocalMs(13, 15) / 60000, 3600, 30, 60000});
        b.Minutes.push_back({LocalMs(23, 50) / 60000, 3600, 5, 60000});
        b.Stoppages.push_back({LocalMs(10, 0), LocalMs(10, 40), 3600});
        ASSERT_TRUE(store.Write(b));
    }

    // The window rendered off-screen at 200 %.
    QImage Render(QWidget& w)
    {
        QImage image(w.size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        w.render(&image);
        if (const QByteArray folder = qgetenv("PIECECOUNT_SCREENSHOTS"); !folder.isEmpty())
            image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/history.png"));
        return image;
    }
    // The image pixel at a chart value of the bars' axes.
    QColor At(const QImage& image, THistoryWindow& w, double x, double y)
    {
        QChart* chart = w.Chart();
        const QPointF inChart = chart->mapToPosition(QPointF(x, y), chart->series().first());
        const QPoint inView = w.ChartView()->mapFromScene(chart->mapToScene(inChart));
        const QPoint inWindow = w.ChartView()->viewport()->mapTo(&w, inView);
        return image.pixelColor(inWindow * 2);
    }

    TTempFolder dir;
    TRecordStore store{QString::fromStdString((dir.Path() / "count.sqlite").string())};
    std::int64_t now = LocalMs(23, 59);
};

} // namespace

// Bars stand where the minutes have pieces and nowhere else; the stoppage
// is shaded; the totals of the shifts are in the table.
TEST_F(HistoryWindowTest, ScreenshotShowsBarsStoppagesAndShiftTotals)
{
    THistoryWindow w(store, TShiftPlan::ParseOrDefault(QStringLiteral("06:00,14:00,22:00")), kBerlin,
                     [this] { return now; });
    w.resize(1000, 600);
    w.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.Day(), QDate(2026, 12, 11));
    EXPECT_FALSE(w.NextButton()->isEnabled()) << "nothing after today";
    const QImage image = Render(w);

    const TDayHistory& h = w.History();
    for (int q = 0; q < TDayHistory::Quarters; ++q) {
        const std::int64_t pieces = h.QuarterPieces[static_cast<std::size_t>(q)];
        const QColor c = At(image, w, q, pieces > 0 ? pieces / 2.0 : 0.5);
        SCOPED_TRACE(q);
        if (pieces > 0) {
            EXPECT_EQ(c, THistoryWindow::BarColor);
        } else {
            EXPECT_NE(c, THistoryWindow::BarColor);
        }
    }
    EXPECT_EQ(h.QuarterPieces[8 * 4], 180);
    EXPECT_EQ(h.QuarterPieces[13 * 4 + 1], 30);
    // 10:15 lies in the stoppage: shaded amber over the white plot.
    const QColor shade = At(image, w, 10 * 4 + 1, 1);
    EXPECT_GT(shade.red(), 240);
    EXPECT_LT(shade.blue(), 200);

    ASSERT_EQ(w.ShiftTable()->rowCount(), 3);
    EXPECT_EQ(w.ShiftTable()->item(0, 0)->text(), QStringLiteral("06:00-14:00"));
    EXPECT_EQ(w.ShiftTable()->item(0, 1)->text(), QStringLiteral("570"));
    EXPECT_EQ(w.ShiftTable()->item(0, 2)->text(), QStringLiteral("0:46"));
    EXPECT_EQ(w.ShiftTable()->item(0, 3)->text(), QStringLiteral("0:40"));
    EXPECT_EQ(w.ShiftTable()->item(2, 1)->text(), QStringLiteral("5"));

    // Previous goes a day back, next returns.
    w.PreviousButton()->click();
    EXPECT_EQ(w.Day(), QDate(2026, 12, 10));
    EXPECT_EQ(w.History().Pieces, 0);
    EXPECT_TRUE(w.NextButton()->isEnabled());
    w.NextButton()->click();
    EXPECT_EQ(w.History().Pieces, 540 + 30 + 5);
}

TEST_F(HistoryWindowTest, ExportWritesTheShownDay)
{
    THistoryWindow w(store, TShiftPlan::ParseOrDefault(QString()), kBerlin, [this] { return now; });
    const QString file = QString::fromStdString((dir.Path() / "day.csv").string());
    EXPECT_TRUE(w.ExportTo(file).isEmpty());
    const std::string csv = ReadWholeFile(file.toStdString());
    EXPECT_EQ(csv.rfind("local_time,pieces,running_seconds\r\n2026-12-11T08:00:00+01:00,10,60\r\n", 0), 0u);
    EXPECT_NE(csv.find("2026-12-11T23:50:00+01:00,5,60\r\n"), std::string::npos);
    EXPECT_FALSE(w.ExportTo(QString::fromStdString((dir.Path() / "no" / "day.csv").string())).isEmpty());
}
