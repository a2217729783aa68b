#pragma once

// The history window: one day of the shift record, the shifts that begin on
// that day shown whole (the one that runs past midnight too), as a chart of
// the pieces per quarter of an hour with the stoppages shaded and the
// running count as a line that ends at the present, and a table of the
// shifts' totals over the same span. Previous and next (or Left and Right)
// move by a day, Home goes to today, Esc closes. It only reads the record,
// so counting goes on while it is open.

#include "record/RecordSource.h"
#include "record/TDayHistory.h"
#include "record/TShiftPlan.h"
#include "record/TShiftRecorder.h"

#include <QtCore/QDate>
#include <QtCore/QTimeZone>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class THistoryChart;

class THistoryWindow final : public QWidget {
    Q_OBJECT
public:
    THistoryWindow(IRecordSource& source, TShiftPlan plan, QTimeZone zone = QTimeZone::systemTimeZone(),
                   TUtcClock clock = SystemUtcMs, QWidget* parent = nullptr);
    ~THistoryWindow() override;

    void ShowDay(const QDate& day);
    // Goes back to the current day (when the window is opened again).
    Q_INVOKABLE void ShowToday() { ShowDay(Today()); }
    const QDate& Day() const { return history_.Day; }
    const TDayHistory& History() const { return history_; }
    // Reads the day again.
    void Refresh();
    // Writes the minutes of the shifts shown as CSV and says where below the
    // table; an empty text when it worked, else what went wrong.
    QString ExportTo(const QString& path);
    // The day whose shifts hold the present: before the first shift of the
    // calendar day begins, the night shift of the day before still runs.
    QDate Today() const;

    // A duration as the table shows it: hours and minutes ("1:05"), and
    // below an hour minutes and seconds ("4 min 26 s").
    static QString DurationText(std::int64_t ms);

    // The parts, for tests.
    THistoryChart* Chart() const { return chart_; }
    QTableWidget* ShiftTable() const { return table_; }
    QPushButton* PreviousButton() const { return previous_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* ExportButton() const { return export_; }
    QLabel* DayLabel() const { return dayLabel_; }
    // Names a shift plan that could not be read; hidden otherwise.
    QLabel* PlanNote() const { return planNote_; }
    // Where the last export went.
    QLabel* ExportNote() const { return exportNote_; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void AddKeys();
    void ShowHistory();
    void FillTable();
    void ExportClick();

    IRecordSource& source_;
    TShiftPlan plan_;
    QTimeZone zone_;
    TUtcClock clock_;
    TDayHistory history_;
    std::int64_t readAtUtcMs_ = 0;

    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* dayLabel_ = nullptr;
    QPushButton* export_ = nullptr;
    QLabel* planNote_ = nullptr;
    THistoryChart* chart_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* exportNote_ = nullptr;
    QTimer refresh_;
};
