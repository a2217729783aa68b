#pragma once

#include "platform/sound/SoundOutput.h"
#include "platform/sound/TWaveClip.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// What a fake output saw, shared between the test and the sound thread.
struct FakeSoundLog {
    struct Entry {
        std::size_t Bytes; // the clip's sample bytes, to tell clips apart
        bool Cut;          // it ended because a newer clip came
    };

    // Made-up stalls: while Stalled, Play hangs as in a frozen sound server,
    // deaf to newer clips, until the test calls Release.
    void Release()
    {
        {
            std::lock_guard lock(Mutex);
            Stalled = false;
        }
        Changed.notify_all();
    }
    // Waits until `done` holds; false when it does not within the guard time
    // (a hang).
    template <typename F> bool WaitUntil(F done)
    {
        std::unique_lock lock(Mutex);
        return Changed.wait_for(lock, std::chrono::seconds(10), [&] { return done(); });
    }

    std::mutex Mutex;
    std::condition_variable Changed;
    bool Stalled = false;
    bool Playing = false;      // inside Play
    bool PlayUntilCut = false; // Play waits for a newer clip instead of returning
    std::vector<Entry> Played; // started clips, in order
    int Made = 0;              // outputs made
    int Destroyed = 0;         // outputs destroyed
    int Stops = 0;             // calls of Stop
    std::thread::id MadeOn;    // the thread that made the last output
};

// An output that records what it is asked to play and plays nothing.
class FakeSoundOutput final : public ISoundOutput {
public:
    explicit FakeSoundOutput(std::shared_ptr<FakeSoundLog> log)
        : log_(std::move(log))
    {
        std::lock_guard lock(log_->Mutex);
        ++log_->Made;
        log_->MadeOn = std::this_thread::get_id();
    }
    ~FakeSoundOutput() override
    {
        {
            std::lock_guard lock(log_->Mutex);
            ++log_->Destroyed;
        }
        log_->Changed.notify_all();
    }

    void Play(const std::shared_ptr<const TWaveClip>& clip, const ISoundInterrupt& interrupt) override
    {
        std::unique_lock lock(log_->Mutex);
        log_->Played.push_back({clip->SampleBytes(), false});
        const std::size_t mine = log_->Played.size() - 1;
        log_->Playing = true;
        log_->Changed.notify_all();
        log_->Changed.wait(lock, [&] { return !log_->Stalled; });
        if (log_->PlayUntilCut) {
            lock.unlock();
            const bool cut = interrupt.WaitFor(std::chrono::hours(1));
            lock.lock();
            log_->Played[mine].Cut = cut;
        }
        log_->Playing = false;
        log_->Changed.notify_all();
    }

    void Stop() override
    {
        {
            std::lock_guard lock(log_->Mutex);
            ++log_->Stops;
        }
        log_->Changed.notify_all();
    }

    // A maker for TThreadedSoundPlayer.
    static auto Maker(std::shared_ptr<FakeSoundLog> log)
    {
        return [log]() -> std::unique_ptr<ISoundOutput> { return std::make_unique<FakeSoundOutput>(log); };
    }

private:
    std::shared_ptr<FakeSoundLog> log_;
};
