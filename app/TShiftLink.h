#pragma once

#include "counting/CountObserver.h"
#include "dialogs/TFormShift.h"
#include "shift/TShiftPace.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QLabel;
class TFormMain;
struct TStoredSettings;

// Joins the shifts to the main window: the pace of the shift in progress
// (it hears the counting as one of the window's observers), shown while a
// target is set in a small readout in the count panel's corner and in the
// panel's tooltip; the "Shift .." dialog (popup item below "Configuration ..",
// Ctrl+F); and the settings Shifts, Target and ShiftTargets, each written only
// once set. Where the shift record is kept, its link lends its part: the
// stoppage time, the shifts of its history window, and the pieces counted in
// this shift before the program started. The link must go before the window.
class TShiftLink : public QObject, public ICountObserver {
    Q_OBJECT
public:
    // The shift record's part, where there is one.
    struct TRecordPart {
        std::function<std::int32_t()> StopAfter;
        std::function<void(std::int32_t seconds)> SetStopAfter;
        // Stores a new plan and takes it for the history.
        std::function<void(const std::string& shifts)> SetShifts;
        // Takes the targets for the history.
        std::function<void(const TShiftTargets& targets)> SetTargets;
        // The pieces recorded in [fromUtcMs, toUtcMs], or none when the
        // record cannot be read.
        std::function<std::optional<std::int64_t>(std::int64_t fromUtcMs, std::int64_t toUtcMs)> Pieces;
    };

    // The readout changes at most this often while pieces come.
    static constexpr int RefreshMs = 100;
    // ... and, without pieces, when the expected count steps, at most once a second.
    static constexpr int StepMs = 1000;

    explicit TShiftLink(TFormMain& form, TLocalClock clock = SystemClock());
    ~TShiftLink() override;
    TShiftLink(const TShiftLink&) = delete;
    TShiftLink& operator=(const TShiftLink&) = delete;

    // The wall clock and time zone of the machine.
    static TLocalClock SystemClock();

    TShiftPace& Pace() { return pace_; }
    // The shift in progress as last shown.
    const TShiftState& State() const { return state_; }
    // Some shift has a target: the readout is shown.
    bool HasTargets() const { return pace_.Targets().Any(pace_.Times().Size()); }
    // The start times as stored (readable or not), the default when none is.
    std::string ShiftsText() const;

    // The record lends its part; an empty part takes it back. With a target
    // set, this shift's count is taken from the record at once.
    void SetRecord(TRecordPart part);

    // Shows the state now: the readout, the tooltip's text, and PaceChanged.
    void Refresh();
    // The pace as the tooltip tells it; empty without a target.
    QString PaceText() const;

    void OnPiece(std::int32_t count, std::uint32_t tick) override;

    QAction* Shift1 = nullptr; // "Shift .." in the popup menu
    QAction* mShift = nullptr; // Ctrl+F
    QLabel* PaceReadout = nullptr;
    TFormShift* FormShift = nullptr; // made when first opened
    void Shift1Click();
    // Takes what the dialog gave: each value that changed is stored at once.
    void Apply(const TShiftDialogValues& values);

signals:
    // The shift, its count or what it expects changed.
    void PaceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TShiftDialogValues Current() const;
    bool CoversTheCount() const;
    void Seed();
    void Store(const TStoredSettings& values);

    TFormMain& form_;
    std::optional<std::string> shifts_;       // as stored
    std::optional<std::int32_t> target_;      // as stored
    std::optional<std::string> shiftTargets_; // as stored
    TShiftPace pace_;
    TShiftState state_;
    TRecordPart record_;
    QTimer refresh_;
    QTimer step_;
};
