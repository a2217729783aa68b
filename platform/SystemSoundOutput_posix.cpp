/*
 * The POSIX factory for system sound output always builds a PulseSoundOutput.
 */
#include "platform/PulseSoundOutput.h"
#include "platform/SoundOutput.h"

std::unique_ptr<ISoundOutput> MakeSystemSoundOutput() { return std::make_unique<PulseSoundOutput>(); }
