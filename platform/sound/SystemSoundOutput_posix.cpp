/*
 * Gives the sound thread a PulseAudio simple-API output outside Windows.
 */
#include "platform/sound/TPulseSoundOutput.h"
#include "platform/sound/SoundOutput.h"

std::unique_ptr<ISoundOutput> MakeSystemSoundOutput()
{
    return std::make_unique<TPulseSoundOutput>();
}
