#include "tests/app/FormMainFixture.h"

#include "gauge/TAnalogMeter.h"
#include "platform/sound/TThreadedSoundPlayer.h"
#ifdef _WIN32
#include "platform/sound/TWinSoundOutput.h"
#else
#include "platform/sound/TPulseSoundOutput.h"
#endif
#include "tests/fakes/FakeSoundOutput.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// The main window with the real player of the carried clips in place of the
// fake, its output chosen by the test.
class SoundCuesTest : public FormMainTest {
protected:
    void UsePlayer(TThreadedSoundPlayer::OutputMaker makeOutput)
    {
        TSoundThreadTiming timing;
        timing.ExitGrace = 0ms;
        player = std::make_unique<TThreadedSoundPlayer>(ReadCarriedClip, std::move(makeOutput), timing);
        SetSounds(player.get());
    }
    void TearDown() override
    {
        FormMainTest::TearDown();
        SetSounds(&sounds);
        player.reset();
    }

    // A run with every kind of cue: start, zone crossings, laps, a reset, stop.
    struct TOutcome {
        std::vector<std::string> lines;
        std::int32_t count;
        int runState;
        float value;
        std::map<std::string, TMemorySettings::TValue> stored;
    };
    TOutcome Run(bool soundOn)
    {
        TFormMain& f = Make();
        f.SoundOn = soundOn;
        f.ReportCount = 5;
        f.cmd_StartStopClick();
        Pulses(12, 1000); // rises into the OK zone
        Pulses(12, 300);  // and into the high zone
        f.mResetClick();
        Pulses(8, 5000); // falls into the low zone
        f.cmd_StartStopClick();
        TOutcome o{Lines(), f.Count(), f.RunState(), f.AnalogMeter1->Value(), {}};
        o.stored = settings.Keys.at("\\Software\\count"); // saved at the stop
        o.stored.erase("Sound");
        return o;
    }

    std::unique_ptr<TThreadedSoundPlayer> player;
};

// No audio device: the real backend finds no sound server (on Windows,
// PlaySound plays where it can, or fails quietly). Every cue is
// asked for, and the run leaves the same protocol, count and settings as a
// run with the sounds switched off.
TEST_F(SoundCuesTest, CuesWithoutAnAudioDeviceChangeNothingElse)
{
    const TOutcome silent = Run(false);
    EXPECT_TRUE(sounds.played.empty());
    ASSERT_NE(silent.lines.size(), 0u);
    form.reset();
    std::filesystem::remove(dir.Path() / "count.txt");
    settings.Keys.clear();

#ifdef _WIN32
    UsePlayer([] { return std::make_unique<TWinSoundOutput>(); });
#else
    const std::string noServer = "unix:" + (dir.Path() / "no-sound-server").string();
    UsePlayer([noServer] { return std::make_unique<TPulseSoundOutput>(noServer); });
#endif
    const TOutcome withCues = Run(true);
    EXPECT_EQ(withCues.lines, silent.lines);
    EXPECT_EQ(withCues.count, silent.count);
    EXPECT_EQ(withCues.runState, silent.runState);
    EXPECT_EQ(withCues.value, silent.value);
    EXPECT_EQ(withCues.stored, silent.stored);
    EXPECT_EQ(player->LoadedCount(), 4); // start, stop, reset and lap were all played
}

// An audio output that blocks (a frozen sound server) from the first cue on:
// counting, laps and protocol lines go on at once.
TEST_F(SoundCuesTest, CountingGoesOnWhileTheAudioOutputBlocks)
{
    auto log = std::make_shared<FakeSoundLog>();
    log->Stalled = true;
    UsePlayer(FakeSoundOutput::Maker(log));
    TFormMain& f = Make();
    f.ReportCount = 1; // a lap cue with every pulse but the first
    f.cmd_StartStopClick();
    ASSERT_TRUE(log->WaitUntil([&] { return log->Playing; })); // stuck in the start cue
    Pulses(500, 100);
    f.cmd_StartStopClick();
    EXPECT_EQ(f.Count(), 500);
    EXPECT_EQ(f.RunState(), 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 501u);
    EXPECT_EQ(lines.front().substr(0, 8), "0\tSTART\t");
    EXPECT_EQ(lines.back().substr(0, 9), "500\tSTOP\t");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("\t=\t") != l.npos; }),
              499); // the first pulse of a run has no lap
    log->Release();
}

} // namespace
