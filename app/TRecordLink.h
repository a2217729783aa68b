#pragma once

#include "app/TStoredSettings.h"
#include "record/RecordModule.h"
#include "record/TRecordKeeper.h"
#include "record/TStoppageWatch.h"
#include "shift/TShiftTargets.h"

#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QWidget;
class TFormMain;
class TShiftLink;

// Joins the shift record to the main window: the recorder and the stoppage
// watch observe its counting, a stoppage shows in the window, the popup
// offers the history window, and a problem with the record is shown once.
// A missing module (a program copied without it) is no such problem: it is
// said on standard error and by a quiet mark below the animation, whose
// tooltip says why; counting goes on as without the record.
// It keeps the record's settings StopAfter and Shifts in the window's
// settings key, each written only once set, and lends them to the shift
// link with the pieces it has recorded.
// The record's module (its database and history window) is loaded when the
// record is first written or the history first opened. Every orderly end of
// the program finishes the record (its last batch, with the run's STOP, on
// the disk). Goes before the window; going, it finishes the record too.
class TRecordLink {
public:
    // Gives the module, or null with `problem` set.
    using TModuleSource = std::function<IRecordModule*(QString& problem)>;

    // The record of the program `exeFile` in its usual place, with the
    // module from beside the program.
    TRecordLink(TFormMain& form, const QString& exeFile);
    // The record at `path` made by `module`, with the given clock and zone
    // (for tests).
    TRecordLink(TFormMain& form, TModuleSource module, QString path, TUtcClock clock, QTimeZone zone,
                std::function<void(const QString&)> tell);
    ~TRecordLink();
    TRecordLink(const TRecordLink&) = delete;
    TRecordLink& operator=(const TRecordLink&) = delete;

    // The end: writes what is pending and waits until it is on the disk;
    // true if nothing is left unwritten. A problem from here on is said on
    // standard error, not in a window.
    bool Finish();
    // Seconds without a piece during a run that make a stoppage, 0 off.
    std::int32_t StopAfter() const { return stopAfter_.value_or(0); }
    // The shifts' starts, "HH:MM" separated by commas.
    std::string Shifts() const { return shifts_.value_or("06:00,14:00,22:00"); }
    // Take a new value, store it at once and use it from now on.
    void SetStopAfter(std::int32_t seconds);
    void SetShifts(const std::string& shifts);
    // The targets the history shows beside the shifts.
    void SetTargets(const TShiftTargets& targets);

    // Lends the shift link the record's part while both live.
    void JoinShifts(TShiftLink& shifts);
    // The pieces recorded in [fromUtcMs, toUtcMs] (what is not yet written
    // too), or none when the record cannot be read.
    std::optional<std::int64_t> Pieces(std::int64_t fromUtcMs, std::int64_t toUtcMs);

    TRecordKeeper& Keeper() { return keeper_; }
    TStoppageWatch& Watch() { return watch_; }
    // Opens the history window, or raises it; made at the first call.
    void OpenHistory();
    QWidget* History() const { return history_.get(); }
    // The mark of a missing module; null while none was missed.
    QLabel* RecordMark() const { return mark_; }

private:
    IRecordModule* Module(QString& problem);
    // A problem of the record: a box (or stderr once the program ends),
    // except for a missing module, said once on stderr and by the mark.
    void Tell(const QString& text);
    void Store(const TStoredSettings& values);
    // A history window made before a change of its plan is made anew.
    void RemakeHistory();

    TFormMain& form_;
    TModuleSource moduleSource_;
    bool moduleTried_ = false;
    IRecordModule* module_ = nullptr;
    QString moduleProblem_;
    QString path_;
    TUtcClock clock_;
    QTimeZone zone_;
    std::function<void(const QString&)> tell_;
    bool finishing_ = false;
    QLabel* mark_ = nullptr;
    // As stored; empty while never set.
    std::optional<std::int32_t> stopAfter_;
    std::optional<std::string> shifts_;
    TShiftTargets targets_;
    TShiftLink* shiftLink_ = nullptr;
    TRecordKeeper keeper_;
    TStoppageWatch watch_;
    std::unique_ptr<QWidget> history_;
};
