/*
 * Gives the sound thread a PlaySound output on Windows builds.
 */
#include "platform/sound/SoundOutput.h"
#include "platform/sound/TWinSoundOutput.h"

std::unique_ptr<ISoundOutput> MakeSystemSoundOutput()
{
    return std::make_unique<TWinSoundOutput>();
}
