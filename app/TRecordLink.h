#pragma once

#include "record/TRecordKeeper.h"
#include "record/TStoppageWatch.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <functional>
#include <memory>

class TFormMain;
class THistoryWindow;

// Joins the shift record to the main window: the recorder and the stoppage
// watch observe its counting, a stoppage shows in the window, the popup
// offers the history window, and a problem with the record is shown once.
// Goes before the window; going, it writes what is pending.
class TRecordLink {
public:
    // The record of the program `exeBaseName` in its usual place.
    TRecordLink(TFormMain& form, const QString& exeBaseName);
    // The record in `store`, with the given clock and zone (for tests).
    TRecordLink(TFormMain& form, std::unique_ptr<TRecordStore> store, TUtcClock clock, QTimeZone zone,
                std::function<void(const QString&)> tell);
    ~TRecordLink();
    TRecordLink(const TRecordLink&) = delete;
    TRecordLink& operator=(const TRecordLink&) = delete;

    TRecordKeeper& Keeper() { return keeper_; }
    TStoppageWatch& Watch() { return watch_; }
    // Opens the history window, or raises it; made at the first call.
    void OpenHistory();
    THistoryWindow* History() const;

private:
    TFormMain& form_;
    TUtcClock clock_;
    QTimeZone zone_;
    TRecordKeeper keeper_;
    TStoppageWatch watch_;
    std::unique_ptr<THistoryWindow> history_;
};
