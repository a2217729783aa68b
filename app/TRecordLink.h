#pragma once

#include "app/TStoredSettings.h"
#include "record/RecordModule.h"
#include "record/TRecordKeeper.h"
#include "record/TStoppageWatch.h"

#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;
class TFormMain;

// Joins the shift record to the main window: the recorder and the stoppage
// watch observe its counting, a stoppage shows in the window, the popup
// offers the history window, and a problem with the record is shown once.
// It keeps the record's settings StopAfter and Shifts in the window's
// settings key, each written only once set.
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
    // Take a new value, store it at once and use it from now on (the
    // history window made before keeps its shifts).
    void SetStopAfter(std::int32_t seconds);
    void SetShifts(const std::string& shifts);

    TRecordKeeper& Keeper() { return keeper_; }
    TStoppageWatch& Watch() { return watch_; }
    // Opens the history window, or raises it; made at the first call.
    void OpenHistory();
    QWidget* History() const { return history_.get(); }

private:
    IRecordModule* Module(QString& problem);
    void Store(const TStoredSettings& values);

    TFormMain& form_;
    TModuleSource moduleSource_;
    bool moduleTried_ = false;
    IRecordModule* module_ = nullptr;
    QString moduleProblem_;
    QString path_;
    TUtcClock clock_;
    QTimeZone zone_;
    std::function<void(const QString&)> tell_;
    // As stored; empty while never set.
    std::optional<std::int32_t> stopAfter_;
    std::optional<std::string> shifts_;
    TRecordKeeper keeper_;
    TStoppageWatch watch_;
    std::unique_ptr<QWidget> history_;
};
