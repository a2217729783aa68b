#pragma once

#include "record/RecordSource.h"
#include "record/TDayHistory.h"
#include "record/TShiftPlan.h"
#include "record/TShiftRecorder.h"

#include <QtCore/QDate>
#include <QtCore/QTimeZone>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

class QAbstractSeries;
class QAreaSeries;
class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QPushButton;
class QTableWidget;
class QValueAxis;

// A day of the shift record: a bar chart of the pieces per quarter of an
// hour with the stoppages shaded and the running count as a line, and the
// totals of the day's shifts. Previous and next move by a day. It only
// reads the record, so counting goes on while it is open.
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
    // Writes the shown day's minutes as CSV; an empty text when it worked,
    // else what went wrong.
    QString ExportTo(const QString& path);
    QDate Today() const;

    // The parts, for tests.
    QChart* Chart() const { return chart_; }
    QChartView* ChartView() const { return chartView_; }
    QTableWidget* ShiftTable() const { return table_; }
    QPushButton* PreviousButton() const { return previous_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* ExportButton() const { return export_; }
    QLabel* DayLabel() const { return dayLabel_; }
    QBarSet* Bars() const { return bars_; }

    static const QColor BarColor;
    static const QColor StoppageColor;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void BuildChart();
    void ShowHistory();
    void ExportClick();

    IRecordSource& source_;
    TShiftPlan plan_;
    QTimeZone zone_;
    TUtcClock clock_;
    TDayHistory history_;

    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* dayLabel_ = nullptr;
    QPushButton* export_ = nullptr;
    QChart* chart_ = nullptr;
    QChartView* chartView_ = nullptr;
    QBarSeries* barSeries_ = nullptr;
    QBarSet* bars_ = nullptr;
    QLineSeries* line_ = nullptr;
    QCategoryAxis* axisX_ = nullptr;
    QValueAxis* axisPieces_ = nullptr;
    QValueAxis* axisCount_ = nullptr;
    std::vector<QAbstractSeries*> shades_;
    QTableWidget* table_ = nullptr;
    QTimer refresh_;
};
