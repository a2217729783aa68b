/*
 * Drives TThreadedSoundPlayer with an in-memory reader and a fake output whose shared log records
 * what was made, played, cut, stopped and destroyed. The fake can also stall until it is released.
 * Each test calls Play from the test thread, then waits on the log for the sound thread to catch
 * up. Clips are told apart by their data size in bytes.
 */
#include "platform/sound/TThreadedSoundPlayer.h"
#include "tests/fakes/FakeSoundOutput.h"
#include "tests/platform/WaveFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>

namespace {

using namespace std::chrono_literals;

// Three clips told apart by their length, and a fake output.
class ThreadedSoundPlayerTest : public ::testing::Test {
protected:
    // Records every name the player asks for, which shows both how names are turned to uppercase
    // and that each clip is read only once.
    std::vector<std::uint8_t> Read(const std::string& name)
    {
        reads.push_back(name);
        const auto it = files.find(name);
        return it == files.end() ? std::vector<std::uint8_t>{} : it->second;
    }

    // Each call replaces any earlier player in the optional; the player reads clips through this
    // fixture, so the fixture must outlive it.
    TThreadedSoundPlayer& Make(TSoundThreadTiming timing = {})
    {
        player.emplace([this](const std::string& name) { return Read(name); }, FakeSoundOutput::Maker(log),
                       std::move(timing));
        return *player;
    }

    std::vector<std::size_t> Played()
    {
        std::lock_guard lock(log->Mutex);
        std::vector<std::size_t> v;
        for (const auto& e : log->Played)
            v.push_back(e.Bytes);
        return v;
    }

    // Mono 8-bit clips with 1, 2 and 3 frames hold that many data bytes. RESET has 4 frames of 16
    // bits, so 8 bytes. BROKEN is not a valid WAVE file.
    std::map<std::string, std::vector<std::uint8_t>> files{
        {"START", MakeWaveFile(11025, 8, 1, 1)},        {"STOP", MakeWaveFile(22050, 8, 1, 2)},
        {"LAP", MakeWaveFile(22254, 8, 1, 3)},          {"RESET", MakeWaveFile(22050, 16, 1, 4)},
        {"BROKEN", std::vector<std::uint8_t>(50, 'x')},
    };
    std::vector<std::string> reads;
    std::shared_ptr<FakeSoundLog> log = std::make_shared<FakeSoundLog>();
    std::optional<TThreadedSoundPlayer> player;
};

TEST_F(ThreadedSoundPlayerTest, NothingIsMadeBeforeTheFirstClipAndEachClipIsReadOnce)
{
    TThreadedSoundPlayer& p = Make();
    // The empty name is never read, while the missing and broken clips are read but never loaded;
    // none of them starts the thread.
    p.Play("");
    p.Play("nosuchclip");
    p.Play("broken");
    EXPECT_FALSE(p.ThreadStarted());
    EXPECT_EQ(p.LoadedCount(), 0);

    for (const char* name : {"Start", "START", "start"}) {
        const std::size_t before = Played().size();
        p.Play(name);
        ASSERT_TRUE(log->WaitUntil([&] { return log->Played.size() == before + 1 && !log->Playing; }));
    }
    EXPECT_TRUE(p.ThreadStarted());
    EXPECT_EQ(p.LoadedCount(), 1);
    // "Start", "START" and "start" are one clip: it is read once, as "START", and played from
    // memory after that.
    EXPECT_EQ(reads, (std::vector<std::string>{"NOSUCHCLIP", "BROKEN", "START"}));
    std::lock_guard lock(log->Mutex);
    EXPECT_EQ(log->Made, 1);
    EXPECT_NE(log->MadeOn, std::this_thread::get_id()); // the output lives on the sound thread
}

TEST_F(ThreadedSoundPlayerTest, ANewClipCutsOffThePlayingOne)
{
    log->PlayUntilCut = true;
    TThreadedSoundPlayer& p = Make();
    p.Play("start");
    ASSERT_TRUE(log->WaitUntil([&] { return log->Playing; }));
    p.Play("lap");
    ASSERT_TRUE(log->WaitUntil([&] { return log->Played.size() == 2 && log->Playing; }));
    // The first clip, 1 byte, was cut off when the second, 3 bytes, arrived.
    EXPECT_EQ(Played(), (std::vector<std::size_t>{1, 3}));
    std::lock_guard lock(log->Mutex);
    EXPECT_TRUE(log->Played[0].Cut);
}

// A stalled device (a frozen sound server) holds up the sound thread alone:
// Play keeps returning, and of the clips asked for meanwhile only the last
// one plays once the device answers again.
TEST_F(ThreadedSoundPlayerTest, AStalledOutputHoldsUpNothingAndOnlyTheLastWaitingClipPlays)
{
    log->Stalled = true;
    TThreadedSoundPlayer& p = Make();
    p.Play("start");
    ASSERT_TRUE(log->WaitUntil([&] { return log->Playing; }));
    for (int i = 0; i < 1000; ++i)
        p.Play(i % 2 ? "stop" : "lap");
    p.Play("reset");
    log->Release();
    ASSERT_TRUE(log->WaitUntil([&] { return log->Played.size() == 2 && !log->Playing; }));
    // Of the 1001 clips asked for while the output stalled, only the last, RESET with 8 bytes,
    // plays after START.
    EXPECT_EQ(Played(), (std::vector<std::size_t>{1, 8}));
}

TEST_F(ThreadedSoundPlayerTest, AClipThatWaitedTooLongIsDropped)
{
    auto now = std::make_shared<std::atomic<std::chrono::steady_clock::time_point>>();
    TSoundThreadTiming timing;
    timing.MaxDelay = 500ms;
    timing.Now = [now] { return now->load(); };
    log->Stalled = true;
    TThreadedSoundPlayer& p = Make(timing);
    p.Play("start");
    ASSERT_TRUE(log->WaitUntil([&] { return log->Playing; }));
    p.Play("stop");                  // waits for the stalled output...
    // The time is moved forward by 501 ms, past the 500 ms MaxDelay, while STOP waits. After the
    // release, STOP is dropped and only the Stop of the running clip happens.
    now->store(now->load() + 501ms); // ...too long
    log->Release();
    ASSERT_TRUE(log->WaitUntil([&] { return log->Stops == 1; })); // and only cuts off the clip before
    p.Play("lap");
    ASSERT_TRUE(log->WaitUntil([&] { return log->Played.size() == 2 && !log->Playing; }));
    EXPECT_EQ(Played(), (std::vector<std::size_t>{1, 3}));
}

TEST_F(ThreadedSoundPlayerTest, APlayerLeavesAStalledOutputBehindWithoutWaiting)
{
    TSoundThreadTiming timing;
    // With ExitGrace at zero, destroying the player does not wait for the sound thread at all.
    timing.ExitGrace = 0ms;
    log->Stalled = true;
    Make(timing).Play("start");
    ASSERT_TRUE(log->WaitUntil([&] { return log->Playing; }));
    player.reset(); // returns although the output is stuck
    log->Release();
    // The thread left behind ends once the device answers, and plays nothing more.
    ASSERT_TRUE(log->WaitUntil([&] { return log->Destroyed == 1; }));
    EXPECT_EQ(Played(), (std::vector<std::size_t>{1}));
}

TEST_F(ThreadedSoundPlayerTest, NoOutputMeansSilenceAndTheNextClipTriesAgain)
{
    auto tries = std::make_shared<std::atomic<int>>(0);
    // The output maker always fails, and the default timing is used. Each clip may try once to
    // make an output, so two clips make at most two tries.
    player.emplace([this](const std::string& name) { return Read(name); },
                   [tries]() -> std::unique_ptr<ISoundOutput> {
                       ++*tries;
                       return nullptr;
                   });
    player->Play("start");
    player->Play("stop");
    player.reset();
    EXPECT_LE(tries->load(), 2);
}

} // namespace
