#pragma once

#include <chrono>
#include <memory>

class TWaveClip;

// What an audio output sees of the thread that drives it: whether a newer
// clip has been asked for, and a wait that ends early when one is.
class ISoundInterrupt {
public:
    virtual ~ISoundInterrupt() = default;
    // True once a newer clip (or the end of the player) is waiting.
    virtual bool Requested() const = 0;
    // Waits up to `time`; true when it ended because Requested() became true.
    virtual bool WaitFor(std::chrono::microseconds time) const = 0;
};

// An audio device, driven by the sound thread alone: the user-interface
// thread never calls it, so it may block as long as the device makes it.
class ISoundOutput {
public:
    virtual ~ISoundOutput() = default;
    // Plays `clip`, cutting off whatever this output still plays. Returns when
    // the clip has been handed over completely, or early when `interrupt`
    // says a newer clip is waiting. The clip stays alive until the output is
    // destroyed. Failures (no device) are silent.
    virtual void Play(const std::shared_ptr<const TWaveClip>& clip, const ISoundInterrupt& interrupt) = 0;
    // Cuts off whatever this output still plays (a newer clip came, but too
    // late to be played).
    virtual void Stop() = 0;
};

// The system's audio output: PlaySound on Windows, the sound server
// (PulseAudio or PipeWire) elsewhere. Made on the sound thread at the first
// clip; loads what it needs then.
std::unique_ptr<ISoundOutput> MakeSystemSoundOutput();
