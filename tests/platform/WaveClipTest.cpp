/*
 * Tests TWaveClip::Parse on WAVE files built in memory by MakeWaveFile. It checks the format
 * fields, where the samples start, the duration in microseconds and the skipping of unknown
 * chunks. It also checks that each malformed or non-PCM variant is refused.
 */
#include "platform/sound/TWaveClip.h"
#include "tests/platform/WaveFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST(TWaveClip, ReadsTheFormatAndFindsTheSamples)
{
    const auto mono8 = TWaveClip::Parse(MakeWaveFile(22254, 8, 1, 1781));
    ASSERT_TRUE(mono8);
    EXPECT_EQ(mono8->Rate(), 22254u);
    EXPECT_EQ(mono8->Bits(), 8);
    EXPECT_EQ(mono8->Channels(), 1);
    EXPECT_EQ(mono8->SampleBytes(), 1781u);
    // 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header put the first sample
    // at offset 44.
    EXPECT_EQ(mono8->Samples(), mono8->File().data() + 44);
    EXPECT_EQ(mono8->File().size(), 44u + 1782u); // padded to an even size
    // Whole microseconds: 1781 × 1000000 / 22254 truncates to 80030.
    EXPECT_EQ(mono8->DurationUs(), 1781u * 1000000u / 22254u);

    const auto stereo16 = TWaveClip::Parse(MakeWaveFile(44100, 16, 2, 4410));
    ASSERT_TRUE(stereo16);
    EXPECT_EQ(stereo16->FrameBytes(), 4u);
    // 4410 frames at 44100 per second are a tenth of a second.
    EXPECT_EQ(stereo16->DurationUs(), 100000u);

    // A chunk before the format and one between format and data are skipped.
    const std::vector<std::uint8_t> plain = MakeWaveFile(11025, 8, 1, 10);
    // A LIST chunk of odd size 3, so the parser must also step over its zero pad byte.
    const std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    std::vector<std::uint8_t> extra;
    const auto append = [&extra](auto from, auto to) {
        for (auto i = from; i != to; ++i)
            extra.push_back(*i);
    };
    append(plain.begin(), plain.begin() + 12); // RIFF header
    append(list.begin(), list.end());
    append(plain.begin() + 12, plain.begin() + 36); // format chunk
    append(list.begin(), list.end());
    append(plain.begin() + 36, plain.end()); // data chunk
    const auto skipped = TWaveClip::Parse(extra);
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->SampleBytes(), 10u);
    // The data is a ramp, so byte 3 holding 3 shows that Samples points at the data after both
    // LIST chunks.
    EXPECT_EQ(skipped->Samples()[3], 3);
}

TEST(TWaveClip, RefusesAnythingButWellFormedPcm)
{
    using Bytes = std::vector<std::uint8_t>;
    const Bytes good = MakeWaveFile(22050, 16, 1, 100);
    // Copies the good file with one header byte changed: 20 is the format tag, 22 the channels, 24
    // and 25 the rate, 34 the bits, 12 the format chunk's id (so the format is skipped as unknown)
    // and 43 the top byte of the data size.
    const auto with = [&good](std::size_t at, std::uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    const struct {
        const char* what;
        Bytes file;
    } bad[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 12)},
        {"cut short", Bytes(good.begin(), good.end() - 1)},
        {"compressed", with(20, 2)},
        {"no channels", with(22, 0)},
        {"rate 0",
         [&] {
             Bytes b = with(24, 0);
             b[25] = 0;
             return b;
         }()},
        {"24 bits", with(34, 24)},
        {"data before format", with(12, 'j')},
        {"not RIFF", with(3, 'X')},
        {"not WAVE", with(8, 'A')},
        {"chunk larger than the file", with(43, 0x7f)},
    };
    for (const auto& b : bad)
        EXPECT_FALSE(TWaveClip::Parse(b.file)) << b.what;
}

} // namespace
