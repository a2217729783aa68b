/*
 * Hands clips from the caller's thread to one sound thread that plays them through an output it
 * makes itself. Play upper-cases the name, parses and caches the clip, puts it in the single
 * Pending slot of Shared, wakes the thread and starts it on first use. Run waits for Pending or
 * Quit, drops a clip that waited too long, and otherwise plays it with Shared as the interrupt, so
 * a newer Pending ends playback early. Both sides hold Shared through a shared_ptr, so a thread
 * that is detached still has valid state. The destructor sets Quit and gives the thread ExitGrace
 * to finish before joining or detaching it.
 */
#include "platform/sound/TThreadedSoundPlayer.h"

#include "platform/sound/TWaveClip.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>

// What the caller and the sound thread share. The sound thread holds it too,
// so that a thread left behind in a stalled device outlives the player safely.
struct TThreadedSoundPlayer::Shared final : ISoundInterrupt {
    Shared(OutputMaker make, TSoundThreadTiming timing)
        : MakeOutput(std::move(make))
        , Timing(std::move(timing))
    {
    }

    bool Requested() const override
    {
        std::lock_guard lock(Mutex);
        // Quit counts as well, so an output that is still playing returns promptly during
        // destruction.
        return Pending != nullptr || Quit;
    }
    bool WaitFor(std::chrono::microseconds time) const override
    {
        std::unique_lock lock(Mutex);
        return Wake.wait_for(lock, time, [this] { return Pending != nullptr || Quit; });
    }

    const OutputMaker MakeOutput;
    const TSoundThreadTiming Timing;
    mutable std::mutex Mutex;
    mutable std::condition_variable Wake; // a clip is waiting, or Quit
    std::condition_variable Finished;     // Done became true
    std::shared_ptr<const TWaveClip> Pending;
    std::chrono::steady_clock::time_point PendingSince;
    bool Quit = false;
    bool Done = false;
};

TThreadedSoundPlayer::TThreadedSoundPlayer(ClipReader reader, OutputMaker makeOutput, TSoundThreadTiming timing)
    : reader_(std::move(reader))
    , shared_(std::make_shared<Shared>(std::move(makeOutput), std::move(timing)))
{
}

TThreadedSoundPlayer::~TThreadedSoundPlayer()
{
    {
        std::lock_guard lock(shared_->Mutex);
        shared_->Quit = true;
        shared_->Pending = nullptr;
    }
    shared_->Wake.notify_all();
    if (!thread_.joinable())
        return;
    std::unique_lock lock(shared_->Mutex);
    // Using a predicate means a Done that was set before this wait is still seen.
    const bool done = shared_->Finished.wait_for(lock, shared_->Timing.ExitGrace, [this] { return shared_->Done; });
    lock.unlock();
    // A detached thread keeps its own shared_ptr to Shared, so the state it uses outlives the
    // player.
    if (done)
        thread_.join();
    else
        thread_.detach();
}

void TThreadedSoundPlayer::Play(const std::string& name)
{
    if (name.empty())
        return;
    std::string key = name;
    // Only ASCII a to z change, so "lap" becomes "LAP" and other bytes pass through unchanged.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    auto it = clips_.find(key);
    if (it == clips_.end()) {
        std::shared_ptr<const TWaveClip> clip = TWaveClip::Parse(reader_(key));
        // A failed parse is not cached, so every later Play of that name reads and parses again.
        if (!clip)
            return;
        it = clips_.emplace(key, std::move(clip)).first;
    }
    const auto now = shared_->Timing.Now();
    {
        std::lock_guard lock(shared_->Mutex);
        // Overwriting the slot drops any earlier clip that the thread has not taken yet.
        shared_->Pending = it->second;
        shared_->PendingSince = now;
    }
    shared_->Wake.notify_all();
    if (!thread_.joinable()) {
        try {
            // If this throws, thread_ stays unjoinable and the next Play tries again; the clip
            // stays pending until then.
            thread_ = std::thread(Run, shared_);
        } catch (const std::system_error&) {
            // No thread, no sound; the next clip tries again.
        }
    }
}

void TThreadedSoundPlayer::Run(const std::shared_ptr<Shared>& shared)
{
    std::unique_ptr<ISoundOutput> output;
    for (;;) {
        std::shared_ptr<const TWaveClip> clip;
        std::chrono::steady_clock::time_point since;
        {
            std::unique_lock lock(shared->Mutex);
            shared->Wake.wait(lock, [&] { return shared->Pending != nullptr || shared->Quit; });
            if (shared->Quit)
                break;
            clip = std::move(shared->Pending);
            shared->Pending = nullptr;
            since = shared->PendingSince;
        }
        // A device that fails is silent; the next clip tries again.
        try {
            // With MaxDelay at 500 ms, a clip queued at 0 and taken at 600 ms is skipped. The
            // output is stopped so the clip before it does not keep sounding.
            if (shared->Timing.Now() - since > shared->Timing.MaxDelay) {
                if (output)
                    output->Stop();
                continue;
            }
            if (!output && shared->MakeOutput)
                output = shared->MakeOutput();
            if (output)
                output->Play(clip, *shared);
        } catch (...) {
            // Any exception discards the output, and the next clip makes a fresh one through
            // MakeOutput.
            output.reset();
        }
    }
    // The output is released before Done is signalled, so a destructor that sees Done knows the
    // device is free.
    output.reset();
    {
        std::lock_guard lock(shared->Mutex);
        shared->Done = true;
    }
    shared->Finished.notify_all();
}
