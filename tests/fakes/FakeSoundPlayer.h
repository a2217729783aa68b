#pragma once

#include "platform/sound/SoundPlayer.h"

#include <string>
#include <vector>

// Records the names it is asked to play, in order, and plays nothing.
class FakeSoundPlayer final : public ISoundPlayer {
public:
    void Play(const std::string& name) override { played.push_back(name); }
    std::vector<std::string> played;
};
