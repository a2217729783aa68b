/*
 * Gives the process-wide sound player. That is the one set through SetSounds if there is one, and
 * otherwise a static default: silent in PIECECOUNT_SILENT builds and a QtSoundPlayer in all
 * others.
 */
#include "platform/SoundPlayer.h"

#ifndef PIECECOUNT_SILENT
#include "platform/QtSoundPlayer.h"
#endif

namespace {
ISoundPlayer* g_player = nullptr;

#ifdef PIECECOUNT_SILENT
// A build without a sound output plays nothing.
class SilentPlayer final : public ISoundPlayer {
public:
    void Play(const std::string&) override {}
};
#endif
} // namespace

ISoundPlayer& Sounds()
{
#ifdef PIECECOUNT_SILENT
    static SilentPlayer system;
#else
    static QtSoundPlayer system;
#endif
    // The static default is constructed on the first call even when a replacement has been set.
    return g_player ? *g_player : system;
}

void SetSounds(ISoundPlayer* player) { g_player = player; }
