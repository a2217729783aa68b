#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

// Lets a few widgets show what they hold at most once per frame. The first
// change after a quiet frame is shown at once, as always; changes that come
// faster than frames are held back, and the widgets show the latest state
// when the frame is due. Nothing but the showing waits: the widgets' state
// changes with every change.
class TFramePacer final : public QObject {
public:
    static constexpr int kFrameMs = 16;
    using TClock = std::function<std::int64_t()>; // milliseconds, never going back

    explicit TFramePacer(std::vector<QWidget*> widgets, QObject* parent = nullptr);

    // Call before changing what the widgets show.
    void Changing();
    // True while the widgets hold their showing back.
    bool Holding() const { return holding_; }
    // Frames shown after being held back.
    int HeldFrames() const { return heldFrames_; }
    // The clock frames are measured with (a monotonic clock by default).
    void SetClock(TClock clock) { clock_ = std::move(clock); }
    // Shows the held state now; what the frame timer calls.
    void Present();

private:
    std::vector<QWidget*> widgets_;
    QTimer timer_;
    TClock clock_;
    std::int64_t lastShown_ = 0;
    bool shownOnce_ = false;
    bool holding_ = false;
    int heldFrames_ = 0;
};
