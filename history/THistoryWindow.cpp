#include "history/THistoryWindow.h"

#include "record/TCsvExport.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QSaveFile>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

const QColor THistoryWindow::BarColor(32, 96, 192);
const QColor THistoryWindow::StoppageColor(255, 176, 0, 110);

namespace {

QString Duration(std::int64_t ms)
{
    const std::int64_t minutes = (ms + 30000) / 60000;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The x axis counts quarters of an hour; bar q stands centred on q.
double QuarterX(double minuteOfDay)
{
    return minuteOfDay / 15.0 - 0.5;
}

} // namespace

THistoryWindow::THistoryWindow(IRecordSource& source, TShiftPlan plan, QTimeZone zone, TUtcClock clock,
                               QWidget* parent)
    : QWidget(parent, Qt::Window)
    , source_(source)
    , plan_(std::move(plan))
    , zone_(std::move(zone))
    , clock_(std::move(clock))
{
    setWindowTitle(QStringLiteral("History"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    previous_ = new QPushButton(QStringLiteral("< Previous"), this);
    next_ = new QPushButton(QStringLiteral("Next >"), this);
    dayLabel_ = new QLabel(this);
    dayLabel_->setAlignment(Qt::AlignCenter);
    QFont big = dayLabel_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    dayLabel_->setFont(big);
    export_ = new QPushButton(QStringLiteral("Export CSV .."), this);
    connect(previous_, &QPushButton::clicked, this, [this] { ShowDay(Day().addDays(-1)); });
    connect(next_, &QPushButton::clicked, this, [this] { ShowDay(Day().addDays(1)); });
    connect(export_, &QPushButton::clicked, this, [this] { ExportClick(); });

    auto* top = new QHBoxLayout;
    top->addWidget(previous_);
    top->addWidget(dayLabel_, 1);
    top->addWidget(next_);
    top->addSpacing(12);
    top->addWidget(export_);

    BuildChart();

    table_ = new QTableWidget(0, 5, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("Shift"), QStringLiteral("Pieces"), QStringLiteral("Running"),
                                       QStringLiteral("Stoppages"), QStringLiteral("Pieces per hour")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chartView_, 1);
    layout->addWidget(table_);

    // Today's view follows the record while the window is shown.
    refresh_.setInterval(60000);
    connect(&refresh_, &QTimer::timeout, this, [this] {
        if (Day() == Today())
            Refresh();
    });

    resize(900, 560);
    ShowDay(Today());
}

THistoryWindow::~THistoryWindow() = default;

void THistoryWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    refresh_.start();
}

void THistoryWindow::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    refresh_.stop();
}

QDate THistoryWindow::Today() const
{
    return QDateTime::fromMSecsSinceEpoch(clock_(), zone_).date();
}

void THistoryWindow::BuildChart()
{
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(4, 4, 4, 4));

    axisX_ = new QCategoryAxis;
    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int h = 0; h <= 24; h += 2)
        axisX_->append(QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')), h * 4 - 0.5);
    axisX_->setRange(-0.5, 95.5);
    axisX_->setGridLineVisible(false);
    chart_->addAxis(axisX_, Qt::AlignBottom);

    axisPieces_ = new QValueAxis;
    axisPieces_->setTitleText(QStringLiteral("Pieces per 15 min"));
    axisPieces_->setLabelFormat(QStringLiteral("%d"));
    chart_->addAxis(axisPieces_, Qt::AlignLeft);
    axisCount_ = new QValueAxis;
    axisCount_->setTitleText(QStringLiteral("Running count"));
    axisCount_->setLabelFormat(QStringLiteral("%d"));
    chart_->addAxis(axisCount_, Qt::AlignRight);

    bars_ = new QBarSet(QStringLiteral("Pieces per 15 minutes"));
    bars_->setColor(BarColor);
    bars_->setBorderColor(BarColor);
    barSeries_ = new QBarSeries;
    barSeries_->setBarWidth(0.8);
    barSeries_->append(bars_);
    chart_->addSeries(barSeries_);
    barSeries_->attachAxis(axisX_);
    barSeries_->attachAxis(axisPieces_);

    line_ = new QLineSeries;
    line_->setName(QStringLiteral("Running count"));
    QPen pen(QColor(0, 140, 60));
    pen.setWidthF(2.0);
    line_->setPen(pen);
    chart_->addSeries(line_);
    line_->attachAxis(axisX_);
    line_->attachAxis(axisCount_);

    chartView_ = new QChartView(chart_, this);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumSize(320, 200);
}

void THistoryWindow::ShowDay(const QDate& day)
{
    history_ = TDayHistory::Build(source_, day, zone_, plan_, clock_());
    ShowHistory();
}

void THistoryWindow::Refresh()
{
    ShowDay(Day());
}

void THistoryWindow::ShowHistory()
{
    const TDayHistory& h = history_;
    dayLabel_->setText(QLocale().toString(h.Day, QLocale::LongFormat));
    next_->setEnabled(h.Day < Today());

    std::int64_t most = 0;
    QList<qreal> values;
    values.reserve(TDayHistory::Quarters);
    for (std::int64_t v : h.QuarterPieces) {
        values.append(static_cast<qreal>(v));
        most = std::max(most, v);
    }
    bars_->remove(0, bars_->count());
    bars_->append(values);

    QList<QPointF> points;
    points.reserve(TDayHistory::Quarters + 1);
    points.append(QPointF(-0.5, 0));
    for (int q = 0; q < TDayHistory::Quarters; ++q)
        points.append(QPointF(q + 0.5, static_cast<qreal>(h.RunningCount[static_cast<std::size_t>(q)])));
    line_->replace(points);

    const double top = most > 0 ? std::ceil(static_cast<double>(most) * 1.1) : 10.0;
    axisPieces_->setRange(0, top);
    axisPieces_->applyNiceNumbers();
    axisCount_->setRange(0, h.Pieces > 0 ? static_cast<double>(h.Pieces) * 1.05 : 10.0);
    axisCount_->applyNiceNumbers();

    // The stoppages, shaded over the whole height.
    for (QAbstractSeries* s : shades_) {
        chart_->removeSeries(s);
        delete s;
    }
    shades_.clear();
    const double shadeTop = axisPieces_->max();
    bool first = true;
    for (const auto& [begin, end] : h.StoppageSpans) {
        auto* upper = new QLineSeries;
        upper->append(QuarterX(begin), shadeTop);
        upper->append(QuarterX(end), shadeTop);
        auto* area = new QAreaSeries(upper);
        upper->setParent(area);
        area->setName(QStringLiteral("Stoppage"));
        area->setColor(StoppageColor);
        area->setBorderColor(StoppageColor);
        chart_->addSeries(area);
        area->attachAxis(axisX_);
        area->attachAxis(axisPieces_);
        // One entry in the legend for all of them.
        const auto markers = chart_->legend()->markers(area);
        for (auto* m : markers)
            m->setVisible(first);
        first = false;
        shades_.push_back(area);
    }

    table_->setRowCount(static_cast<int>(h.Shifts.size()));
    for (int r = 0; r < static_cast<int>(h.Shifts.size()); ++r) {
        const TShiftTotals& t = h.Shifts[static_cast<std::size_t>(r)];
        const QStringList cells{t.Name, QString::number(t.Pieces), Duration(t.RunningMs), Duration(t.StoppageMs),
                                t.RunningMs > 0 ? QString::number(std::lround(t.RatePerHour)) : QStringLiteral("-")};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : (Qt::AlignRight | Qt::AlignVCenter));
            table_->setItem(r, c, item);
        }
    }
    table_->resizeRowsToContents();
    int height = table_->horizontalHeader()->height() + 2 * table_->frameWidth();
    for (int r = 0; r < table_->rowCount(); ++r)
        height += table_->rowHeight(r);
    table_->setFixedHeight(height);
}

QString THistoryWindow::ExportTo(const QString& path)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), out.errorString());
    if (TCsvExport::Write(source_, Day(), Day(), out) < 0 || !out.commit())
        return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), out.errorString());
    return {};
}

void THistoryWindow::ExportClick()
{
    const QString suggested = QDir::home().filePath(QStringLiteral("shift-%1.csv").arg(Day().toString(Qt::ISODate)));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"), suggested,
                                                      QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    const QString problem = ExportTo(path);
    if (!problem.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Export CSV"), problem);
}
