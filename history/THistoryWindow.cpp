/*
 * Builds the history window and keeps it in step with the record. ShowDay reads one day with
 * TDayHistory::Build at the clock's present, gives the chart a fresh model, and refills the
 * caption, the Next button and the table. A timer runs only while the window is shown. It re-reads
 * the shown day each minute as long as the day's end lay after its last read, and Refresh keeps
 * the export note across that re-read. Export writes the shown span's minutes through QSaveFile,
 * so a failed write does not replace an existing file.
 */
#include "history/THistoryWindow.h"

#include "history/THistoryChart.h"
#include "history/THistoryChartModel.h"
#include "record/TCsvExport.h"
#include "shift/TShiftPace.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QSaveFile>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

THistoryWindow::THistoryWindow(IRecordSource& source, TShiftPlan plan, QTimeZone zone, TUtcClock clock, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , source_(source)
    , plan_(std::move(plan))
    , zone_(std::move(zone))
    , clock_(std::move(clock))
{
    setWindowTitle(QStringLiteral("History"));
    // Closing only hides the window, so it can be shown again with its state.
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
    // Unlike the Right key, this handler has no limit; the button is disabled by ShowHistory
    // instead.
    connect(next_, &QPushButton::clicked, this, [this] { ShowDay(Day().addDays(1)); });
    connect(export_, &QPushButton::clicked, this, [this] { ExportClick(); });

    auto* top = new QHBoxLayout;
    top->addWidget(previous_);
    top->addWidget(dayLabel_, 1);
    top->addWidget(next_);
    top->addSpacing(12);
    top->addWidget(export_);

    planNote_ = new QLabel(this);
    planNote_->setWordWrap(true);
    planNote_->setStyleSheet(QStringLiteral("color: #a00000"));
    // For an unreadable setting, the note quotes the unread text and lists the first five
    // characters of each shift's name as the starts.
    if (!plan_.ReadWhole()) {
        QStringList starts;
        for (std::size_t k = 0; k < plan_.Starts().size(); ++k)
            starts.append(plan_.Name(k).left(5));
        planNote_->setText(
            QStringLiteral("The setting Shifts, \"%1\", cannot be read (shift starts are HH:MM separated "
                           "by commas); the default shifts, starting at %2, are shown.")
                .arg(plan_.Unread(), starts.join(QStringLiteral(", "))));
    }
    planNote_->setVisible(!plan_.ReadWhole());

    chart_ = new THistoryChart(this);
    chart_->setMinimumSize(320, 200);

    table_ = new QTableWidget(0, 5, this);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // Only shown: the arrow keys go to the days.
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The table never scrolls; FillTable fixes its height to fit every row.
    table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    exportNote_ = new QLabel(this);
    exportNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    exportNote_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(planNote_);
    layout->addWidget(chart_, 1);
    layout->addWidget(table_);
    layout->addWidget(exportNote_);

    AddKeys();

    // A day whose shifts had not ended when it was read follows the record
    // while the window is shown, once more after its end too.
    refresh_.setInterval(60000);
    // A day read after its end is complete and is not read again. For example, with an end at
    // 22:00 and a read at 21:59:30, the tick at 22:00:30 re-reads it, readAtUtcMs_ passes the end,
    // and the ticks stop.
    connect(&refresh_, &QTimer::timeout, this, [this] {
        if (history_.EndUtcMs > readAtUtcMs_)
            Refresh();
    });

    resize(900, 560);
    // Comes last, since ShowDay fills widgets that must already exist.
    ShowDay(Today());
}

THistoryWindow::~THistoryWindow() = default;

void THistoryWindow::AddKeys()
{
    // Each shortcut belongs to the window, so it works whichever child has focus.
    const auto key = [this](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::Key_Escape), [this] { close(); });
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Left), QKeySequence(Qt::ALT | Qt::Key_Left)})
        key(keys, [this] { ShowDay(Day().addDays(-1)); });
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Right), QKeySequence(Qt::ALT | Qt::Key_Right)})
        key(keys, [this] {
            // Right moves only up to today, matching the Next button's state.
            if (Day() < Today())
                ShowDay(Day().addDays(1));
        });
    key(QKeySequence(Qt::Key_Home), [this] { ShowToday(); });
}

void THistoryWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The timer runs only while the window is shown; hideEvent stops it.
    refresh_.start();
}

void THistoryWindow::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    refresh_.stop();
}

QDate THistoryWindow::Today() const
{
    return TDayHistory::DayAt(clock_(), zone_, plan_);
}

QString THistoryWindow::DurationText(std::int64_t ms)
{
    // Rounds to the nearest second for the seconds forms, and rounds again from ms to the nearest
    // minute for the hours form. For example, 3 599 600 ms rounds to 3600 s, which is not below an
    // hour, and (3 599 600 + 30 000) / 60 000 = 60 minutes gives "1:00".
    const std::int64_t seconds = (ms + 500) / 1000;
    if (seconds < 3600) {
        if (seconds < 60)
            return QStringLiteral("%1 s").arg(seconds);
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    }
    const std::int64_t minutes = (ms + 30000) / 60000;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void THistoryWindow::ShowDay(const QDate& day)
{
    const std::int64_t now = clock_();
    // The same instant feeds the build, the chart line and the table's expected-by-now values, and
    // the refresh timer compares against it.
    readAtUtcMs_ = now;
    history_ = TDayHistory::Build(source_, day, zone_, plan_, now);
    // The stoppages come with the day; other kinds of shade are added here.
    THistoryChartModel chart(history_, zone_, now);
    chart_->SetModel(std::move(chart));
    // Moving to a day hides the note about an earlier export; Refresh restores it for the same
    // day.
    exportNote_->hide();
    ShowHistory();
}

void THistoryWindow::Refresh()
{
    // ShowDay hides the note, but a re-read of the same day should keep it.
    const bool noted = exportNote_->isVisible();
    ShowDay(Day());
    exportNote_->setVisible(noted);
}

void THistoryWindow::ShowHistory()
{
    dayLabel_->setText(QLocale().toString(history_.Day, QLocale::LongFormat));
    // Next is enabled only for days before today.
    next_->setEnabled(history_.Day < Today());
    FillTable();
}

void THistoryWindow::FillTable()
{
    const TDayHistory& h = history_;
    // With targets, each shift's target and how far its pieces are from it:
    // from all of it once the shift has ended, from what it expects by now
    // while it goes on.
    const bool targets = plan_.Targets().Any(h.Shifts.size());
    QStringList headers{QStringLiteral("Shift"), QStringLiteral("Pieces")};
    if (targets)
        headers << QStringLiteral("Target") << QStringLiteral("Difference");
    headers << QStringLiteral("Running") << QStringLiteral("Stoppages") << QStringLiteral("Pieces per hour");
    // The column count is 5 without targets and 7 with them, replacing the 5 set in the
    // constructor.
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    table_->setRowCount(static_cast<int>(h.Shifts.size()));
    for (int r = 0; r < static_cast<int>(h.Shifts.size()); ++r) {
        const TShiftTotals& t = h.Shifts[static_cast<std::size_t>(r)];
        QStringList cells{t.Name, QString::number(t.Pieces)};
        QString differenceTip;
        if (targets) {
            const auto target = plan_.Targets().For(static_cast<std::size_t>(r));
            QString difference;
            // A shift that had not begun when the day was read gets no difference.
            if (target && readAtUtcMs_ >= t.BeginUtcMs) {
                const std::int64_t expected = TShiftPace::ExpectedBy(*target, t.BeginUtcMs, t.EndUtcMs, readAtUtcMs_);
                const std::int64_t d = t.Pieces - expected;
                // A positive difference gets an explicit plus sign; zero and negative values print
                // as they are.
                difference = d > 0 ? QStringLiteral("+%1").arg(d) : QString::number(d);
                // The tooltip appears only while the shift runs, when the difference is against
                // the pieces expected so far.
                if (readAtUtcMs_ < t.EndUtcMs)
                    differenceTip = QStringLiteral("Expected by now: %1 of %2").arg(expected).arg(*target);
            }
            cells << (target ? QString::number(*target) : QString()) << difference;
        }
        cells << DurationText(t.RunningMs) << DurationText(t.StoppageMs)
              << (t.RunningMs > 0 ? QString::number(std::lround(t.RatePerHour)) : QStringLiteral("-"));
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : (Qt::AlignRight | Qt::AlignVCenter));
            // With targets, column 3 is Difference; without them, it is Stoppages and gets no
            // tooltip.
            if (targets && c == 3)
                item->setToolTip(differenceTip);
            table_->setItem(r, c, item);
        }
    }
    table_->resizeRowsToContents();
    // The header, the frame on both sides and every row's height add up to a height that shows all
    // rows at once.
    int height = table_->horizontalHeader()->height() + 2 * table_->frameWidth();
    for (int r = 0; r < table_->rowCount(); ++r)
        height += table_->rowHeight(r);
    table_->setFixedHeight(height);
}

QString THistoryWindow::ExportTo(const QString& path)
{
    // The absolute path in native separators, for both the error and the note.
    const QString where = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write %1: %2").arg(where, out.errorString());
    const std::int64_t rows = TCsvExport::WriteSpan(source_, history_.BeginUtcMs, history_.EndUtcMs, out);
    // A negative count means WriteSpan failed. commit is then skipped, so the temporary file is
    // discarded and any existing file at the path stays as it was.
    if (rows < 0 || !out.commit())
        return QStringLiteral("Cannot write %1: %2").arg(where, out.errorString());
    // The unit is singular only for exactly one row.
    exportNote_->setText(QStringLiteral("The shifts of %1 (%2) were written to %3")
                             .arg(QLocale().toString(Day(), QLocale::ShortFormat),
                                  rows == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(rows),
                                  where));
    exportNote_->show();
    return {};
}

void THistoryWindow::ExportClick()
{
    // Suggests a file in the home directory, named with the shown day in ISO form.
    const QString suggested = QDir::home().filePath(QStringLiteral("shift-%1.csv").arg(Day().toString(Qt::ISODate)));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"), suggested,
                                                      QStringLiteral("CSV files (*.csv);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    const QString problem = ExportTo(path);
    if (!problem.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Export CSV"), problem);
}
