#pragma once

#include "record/RecordModule.h"
#include "record/TRecordKeeper.h"
#include "record/TStoppageWatch.h"

#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <functional>
#include <memory>

class QWidget;
class TFormMain;

// Joins the shift record to the main window: the recorder and the stoppage
// watch observe its counting, a stoppage shows in the window, the popup
// offers the history window, and a problem with the record is shown once.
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
    TRecordKeeper& Keeper() { return keeper_; }
    // Why the Shifts setting could not be used (the default shifts are),
    // empty if it could; said on standard error once.
    const QString& ShiftsProblem() const { return shiftsProblem_; }
    TStoppageWatch& Watch() { return watch_; }
    // Opens the history window, or raises it; made at the first call.
    void OpenHistory();
    QWidget* History() const { return history_.get(); }

private:
    IRecordModule* Module(QString& problem);

    TFormMain& form_;
    TModuleSource moduleSource_;
    bool moduleTried_ = false;
    IRecordModule* module_ = nullptr;
    QString moduleProblem_;
    QString path_;
    TUtcClock clock_;
    QTimeZone zone_;
    std::function<void(const QString&)> tell_;
    QString shiftsProblem_;
    TRecordKeeper keeper_;
    TStoppageWatch watch_;
    std::unique_ptr<QWidget> history_;
};
