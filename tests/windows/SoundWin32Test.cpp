#include "platform/sound/TThreadedSoundPlayer.h"
#include "platform/sound/TWaveClip.h"
#include "platform/sound/TWinSoundOutput.h"
#include "tests/platform/WaveFile.h"

#include <gtest/gtest.h>

namespace {

struct NeverInterrupted final : ISoundInterrupt {
    bool Requested() const override { return false; }
    bool WaitFor(std::chrono::microseconds) const override { return false; }
};

// PlaySound with a clip in memory: a new clip replaces the one playing, and
// destroying the output stops it before the memory goes. Without a sound
// device the calls fail silently.
TEST(TWinSoundOutput, PlaysClipsFromMemoryOneAfterAnother)
{
    NeverInterrupted never;
    auto output = std::make_unique<TWinSoundOutput>();
    auto first = TWaveClip::Parse(MakeWaveFile(11025, 8, 1, 11025));
    auto second = TWaveClip::Parse(MakeWaveFile(22050, 16, 1, 2205));
    ASSERT_TRUE(first && second);
    output->Play(first, never);
    output->Play(second, never);
    output->Stop();
    output->Play(first, never);
    first.reset();
    second.reset(); // the output holds the clip it plays
    output.reset();
}

TEST(TWinSoundOutput, IsTheSystemsOutputBehindTheSoundThread)
{
    EXPECT_NE(dynamic_cast<TWinSoundOutput*>(MakeSystemSoundOutput().get()), nullptr);
    TThreadedSoundPlayer player([](const std::string&) { return MakeWaveFile(22050, 8, 1, 661); },
                                MakeSystemSoundOutput);
    for (const char* name : {"start", "stop", "reset", "lap"})
        player.Play(name);
    EXPECT_TRUE(player.ThreadStarted());
    EXPECT_EQ(player.LoadedCount(), 4);
}

} // namespace
