/*
 * Checks the carried sound clips byte by byte as 44-byte-header mono PCM WAVE files, then through
 * TWaveClip. The rate, the sample size, the length and a fade to the silent level at both ends
 * must match each clip's entry. A last test installs a fake player through SetSounds and gives the
 * default back afterwards.
 */
#include "platform/sound/Sounds.h"
#include "platform/sound/TWaveClip.h"
#include "tests/fakes/FakeSoundPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Reads `bytes` bytes at `at` as a little-endian number, starting from the highest byte; for
// example, the bytes 0x44 0xAC give 0xAC44 = 44100.
std::uint32_t LE(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

struct ClipFormat {
    const char* name;
    std::uint32_t rate;
    int bits;
    double seconds;
};

TEST(SoundClips, CarriedClipsAreMonoPcmWavesOfTheirFormats)
{
    const ClipFormat clips[] = {
        {"START", 11025, 8, 0.19}, {"STOP", 22050, 8, 0.03},   {"RESET", 22050, 8, 0.24},
        {"LAP", 22254, 8, 0.08},   {"CDOWN", 22050, 16, 0.14},
    };
    for (const ClipFormat& c : clips) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> b = ReadCarriedClip(c.name);
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        // The RIFF size counts everything after its own 8 header bytes.
        EXPECT_EQ(LE(b, 4, 4), static_cast<std::uint32_t>(b.size() - 8));
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        // A "fmt " chunk of size 16 is the plain PCM form, which puts the data size at offset 40.
        EXPECT_EQ(LE(b, 16, 4), 16u);
        const std::uint32_t dataSize = LE(b, 40, 4);
        // A data chunk of odd size is followed by one pad byte, so a 3-byte chunk makes a 48-byte
        // file.
        EXPECT_EQ(44 + dataSize + (dataSize & 1), static_cast<std::uint32_t>(b.size()));

        const auto clip = TWaveClip::Parse(b);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->Rate(), c.rate);
        EXPECT_EQ(clip->Bits(), c.bits);
        EXPECT_EQ(clip->SampleBytes(), dataSize);
        EXPECT_NEAR(static_cast<double>(clip->DurationUs()) / 1e6, c.seconds, 0.005);

        // Faded in and out: the clip starts and ends at the silent level.
        const int silence = c.bits == 8 ? 128 : 0;
        const auto sample = [&](std::size_t frame) {
            const std::size_t at = 44 + frame * clip->FrameBytes();
            return c.bits == 8 ? static_cast<int>(LE(b, at, 1))
                               : static_cast<int>(static_cast<std::int16_t>(LE(b, at, 2)));
        };
        const int tolerance = c.bits == 8 ? 2 : 512;
        EXPECT_NEAR(sample(0), silence, tolerance);
        // The last frame's index is the number of frames minus one, where the number of frames is
        // the data bytes divided by the bytes per frame.
        EXPECT_NEAR(sample(clip->SampleBytes() / clip->FrameBytes() - 1), silence, tolerance);
    }
    // An unknown clip name gives an empty buffer rather than an error.
    EXPECT_TRUE(ReadCarriedClip("NOSUCHCLIP").empty());
}

TEST(Sounds, AFakeTakesThePlaceOfTheSystemsPlayer)
{
    FakeSoundPlayer fake;
    SetSounds(&fake);
    Sounds().Play("reset");
    SetSounds(nullptr);
    EXPECT_EQ(fake.played, std::vector<std::string>{"reset"});
    EXPECT_NE(&Sounds(), static_cast<ISoundPlayer*>(&fake));
}

} // namespace
