#include "platform/sound/TWinSoundOutput.h"

#include "platform/sound/TWaveClip.h"

#include <windows.h>
#include <mmsystem.h>

TWinSoundOutput::~TWinSoundOutput()
{
    // Stop before the memory being played goes.
    Stop();
}

void TWinSoundOutput::Stop()
{
    if (playing_)
        PlaySoundW(nullptr, nullptr, 0);
    playing_ = nullptr;
}

void TWinSoundOutput::Play(const std::shared_ptr<const TWaveClip>& clip, const ISoundInterrupt&)
{
    if (!clip)
        return;
    // The system plays from the clip's memory after the call returns: the
    // clip before is released only once the new one has taken its place.
    lastAccepted_ = PlaySoundW(reinterpret_cast<LPCWSTR>(clip->File().data()), nullptr,
                               SND_ASYNC | SND_MEMORY | SND_NODEFAULT) != FALSE;
    if (lastAccepted_)
        playing_ = clip;
}
