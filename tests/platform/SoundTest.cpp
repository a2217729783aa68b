#include "platform/FakeSoundPlayer.h"
#ifndef PIECECOUNT_SILENT
#include "platform/QtSoundPlayer.h"
#endif

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::uint32_t LE(const QByteArray& b, int at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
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
        {"START", 11025, 8, 0.19}, {"STOP", 22050, 8, 0.03}, {"RESET", 22050, 8, 0.24},
        {"LAP", 22254, 8, 0.08},   {"CDOWN", 22050, 16, 0.14},
    };
    for (const ClipFormat& c : clips) {
        SCOPED_TRACE(c.name);
        QFile file(QStringLiteral(":/sounds/%1.wav").arg(QLatin1String(c.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray b = file.readAll();
        ASSERT_GE(b.size(), 44);
        EXPECT_EQ(b.mid(0, 4), "RIFF");
        EXPECT_EQ(LE(b, 4, 4), static_cast<std::uint32_t>(b.size() - 8));
        EXPECT_EQ(b.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(LE(b, 16, 4), 16u);
        EXPECT_EQ(LE(b, 20, 2), 1u); // PCM
        EXPECT_EQ(LE(b, 22, 2), 1u); // mono
        EXPECT_EQ(LE(b, 24, 4), c.rate);
        const std::uint32_t blockAlign = static_cast<std::uint32_t>(c.bits / 8);
        EXPECT_EQ(LE(b, 28, 4), c.rate * blockAlign);
        EXPECT_EQ(LE(b, 32, 2), blockAlign);
        EXPECT_EQ(LE(b, 34, 2), static_cast<std::uint32_t>(c.bits));
        EXPECT_EQ(b.mid(36, 4), "data");
        const std::uint32_t dataSize = LE(b, 40, 4);
        EXPECT_EQ(44 + dataSize + (dataSize & 1), static_cast<std::uint32_t>(b.size()));
        const double seconds = static_cast<double>(dataSize / blockAlign) / c.rate;
        EXPECT_NEAR(seconds, c.seconds, 0.005);

        // Faded in and out: the clip starts and ends at the silent level.
        const int silence = c.bits == 8 ? 128 : 0;
        const auto sample = [&](std::uint32_t frame) {
            const int at = 44 + static_cast<int>(frame * blockAlign);
            return c.bits == 8 ? static_cast<int>(LE(b, at, 1))
                               : static_cast<int>(static_cast<std::int16_t>(LE(b, at, 2)));
        };
        const int tolerance = c.bits == 8 ? 2 : 512;
        EXPECT_NEAR(sample(0), silence, tolerance);
        EXPECT_NEAR(sample(dataSize / blockAlign - 1), silence, tolerance);
    }
}

// A silent build (the Windows cross build) has no Qt Multimedia player.
#ifndef PIECECOUNT_SILENT
TEST(QtSoundPlayer, NamesMatchTheClipsWithoutRegardToCase)
{
    EXPECT_EQ(QtSoundPlayer::ResourceFor("start"), QStringLiteral(":/sounds/START.wav"));
    EXPECT_EQ(QtSoundPlayer::ResourceFor("Lap"), QStringLiteral(":/sounds/LAP.wav"));
    for (const char* name : {"start", "stop", "reset", "lap", "cdown"})
        EXPECT_TRUE(QFile::exists(QtSoundPlayer::ResourceFor(name))) << name;
}

TEST(QtSoundPlayer, LoadsEachClipOnceAndOnlyWhenFirstPlayed)
{
    QtSoundPlayer player(false);
    EXPECT_EQ(player.LoadedCount(), 0);
    player.Play("start");
    player.Play("START");
    EXPECT_EQ(player.LoadedCount(), 1);
    player.Play("lap"); // cuts off "start"
    EXPECT_EQ(player.LoadedCount(), 2);
    player.Play("nosuchclip");
    player.Play("");
    EXPECT_EQ(player.LoadedCount(), 2);
    for (const char* name : {"stop", "reset", "cdown"})
        player.Play(name);
    EXPECT_EQ(player.LoadedCount(), 5); // every carried clip reads as a wave
}

TEST(QtSoundPlayer, ReadsOnlyWellFormedPcmWaves)
{
    QFile file(QStringLiteral(":/sounds/CDOWN.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    QAudioFormat format;
    QByteArray samples;
    ASSERT_TRUE(QtSoundPlayer::ParseWave(good, format, samples));
    EXPECT_EQ(format.sampleRate(), 22050);
    EXPECT_EQ(format.channelCount(), 1);
    EXPECT_EQ(format.sampleFormat(), QAudioFormat::Int16);
    EXPECT_EQ(samples.size(), good.size() - 44);

    QByteArray compressed = good;
    compressed[20] = 2;
    QByteArray noFormat = good;
    noFormat.replace(12, 4, "junk");
    const QByteArray bad[] = {QByteArray(), good.left(30), good.left(good.size() - 1), compressed, noFormat,
                              QByteArray("RIFX") + good.mid(4)};
    for (const QByteArray& b : bad)
        EXPECT_FALSE(QtSoundPlayer::ParseWave(b, format, samples)) << b.size();
}

#endif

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
