#pragma once

#include "platform/sound/SoundOutput.h"

#include <memory>

// Plays clips with the system's PlaySound, asynchronously, from the clip's
// WAVE file in memory; PlaySound itself cuts off the clip before. The clip
// being played is held until a newer one replaces it, and playing stops when
// the output goes.
class WinSoundOutput final : public ISoundOutput {
public:
    WinSoundOutput() = default;
    ~WinSoundOutput() override;
    WinSoundOutput(const WinSoundOutput&) = delete;
    WinSoundOutput& operator=(const WinSoundOutput&) = delete;

    void Play(const std::shared_ptr<const WaveClip>& clip, const ISoundInterrupt& interrupt) override;
    void Stop() override;

    // Whether the last Play was accepted by the system.
    bool LastAccepted() const { return lastAccepted_; }

private:
    std::shared_ptr<const WaveClip> playing_;
    bool lastAccepted_ = false;
};
