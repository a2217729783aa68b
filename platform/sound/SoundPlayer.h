#pragma once

#include <string>

// Plays one of the program's own WAVE clips (START, STOP, RESET, LAP, CDOWN)
// by name, asynchronously; names match without regard to case. A new clip
// replaces one still playing. Failures (no sound device) are silent.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    virtual void Play(const std::string& name) = 0;
};
