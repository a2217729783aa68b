#pragma once

#include "platform/sound/SoundOutput.h"

#include <memory>

// Plays clips with the system's PlaySound, asynchronously, from the clip's
// WAVE file in memory; PlaySound itself cuts off the clip before. The clip
// being played is held until a newer one replaces it, and playing stops when
// the output goes.
class TWinSoundOutput final : public ISoundOutput {
public:
    TWinSoundOutput() = default;
    ~TWinSoundOutput() override;
    TWinSoundOutput(const TWinSoundOutput&) = delete;
    TWinSoundOutput& operator=(const TWinSoundOutput&) = delete;

    void Play(const std::shared_ptr<const TWaveClip>& clip, const ISoundInterrupt& interrupt) override;
    void Stop() override;

    // Whether the last Play was accepted by the system.
    bool LastAccepted() const { return lastAccepted_; }

private:
    std::shared_ptr<const TWaveClip> playing_;
    bool lastAccepted_ = false;
};
