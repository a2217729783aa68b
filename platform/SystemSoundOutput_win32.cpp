/*
 * The Windows factory for system sound output always builds a WinSoundOutput.
 */
#include "platform/SoundOutput.h"
#include "platform/WinSoundOutput.h"

std::unique_ptr<ISoundOutput> MakeSystemSoundOutput() { return std::make_unique<WinSoundOutput>(); }
