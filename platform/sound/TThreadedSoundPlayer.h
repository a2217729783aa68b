#pragma once

#include "platform/sound/SoundOutput.h"
#include "platform/sound/SoundPlayer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TWaveClip;

// How long the sound thread may lag behind, and its clock.
struct TSoundThreadTiming {
    // A clip that waited longer than this to start (the output was stuck in
    // a stalled device) is dropped: a late cue would mislead.
    std::chrono::milliseconds MaxDelay{500};
    // On destruction the sound thread gets this long to hand back its
    // output; a thread stuck in a stalled device is left behind after that.
    std::chrono::milliseconds ExitGrace{200};
    std::function<std::chrono::steady_clock::time_point()> Now = [] { return std::chrono::steady_clock::now(); };
};

// Plays clips on a thread of its own, so that a slow or stalled audio device
// never holds up the caller. Play only leaves the clip for that thread and
// returns: a clip asked for while an earlier one is still waiting to start
// takes its place (the earlier one is dropped, as is one that waited too
// long), and a clip that starts cuts off the one playing.
//
// Nothing happens before the first Play: the thread, the output and each clip
// are made when first needed. A clip is read and checked once, on the
// caller's thread; the output is made and driven on the sound thread.
class TThreadedSoundPlayer final : public ISoundPlayer {
public:
    // The WAVE file of a clip by its upper-case name; empty when there is none.
    using ClipReader = std::function<std::vector<std::uint8_t>(const std::string& name)>;
    // The audio output, made on the sound thread; nullptr for none.
    using OutputMaker = std::function<std::unique_ptr<ISoundOutput>()>;

    TThreadedSoundPlayer(ClipReader reader, OutputMaker makeOutput, TSoundThreadTiming timing = {});
    ~TThreadedSoundPlayer() override;
    TThreadedSoundPlayer(const TThreadedSoundPlayer&) = delete;
    TThreadedSoundPlayer& operator=(const TThreadedSoundPlayer&) = delete;

    // Names match without regard to case; an unknown name or a clip that is
    // not a PCM WAVE file plays nothing.
    void Play(const std::string& name) override;

    // How many clips have been read so far.
    int LoadedCount() const { return static_cast<int>(clips_.size()); }
    // Whether the sound thread has been started.
    bool ThreadStarted() const { return thread_.joinable(); }

private:
    struct Shared;
    static void Run(const std::shared_ptr<Shared>& shared);

    ClipReader reader_;
    std::map<std::string, std::shared_ptr<const TWaveClip>> clips_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
