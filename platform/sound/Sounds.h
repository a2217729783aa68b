#pragma once

#include "platform/sound/SoundPlayer.h"

#include <cstdint>
#include <string>
#include <vector>

// The WAVE file of a carried clip, ":/sounds/<NAME>.wav" (NAME in upper
// case); empty when there is none.
std::vector<std::uint8_t> ReadCarriedClip(const std::string& name);

// The process-wide player: the carried clips, played on a sound thread of
// their own through the system's audio output (see TThreadedSoundPlayer). It
// is made at the first call, so a program that plays nothing pays nothing.
// Tests may put a fake in its place.
ISoundPlayer& Sounds();
void SetSounds(ISoundPlayer* player); // nullptr restores the system's
