#include "platform/SoundPlayer.h"

#include "platform/QtSoundPlayer.h"

namespace {
ISoundPlayer* g_player = nullptr;
}

ISoundPlayer& Sounds()
{
    static QtSoundPlayer system;
    return g_player ? *g_player : system;
}

void SetSounds(ISoundPlayer* player) { g_player = player; }
