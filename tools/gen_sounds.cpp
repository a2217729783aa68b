// Makes the five sound clips carried by the program: short synthesised cues,
// uncompressed mono PCM in RIFF WAVE form.
//
//   gen_sounds [output folder]     (default: resources/sounds)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

struct Clip {
    const char* name;
    std::uint32_t rate;
    int bits;
    double seconds;
    // The sound at time t (seconds) of a clip `length` seconds long, -1..1.
    std::function<double(double t, double length)> wave;
};

// A linear fade in and out of `ms` milliseconds: no clicks at the ends.
double Fade(double t, double length, double ms)
{
    const double f = ms / 1000.0;
    double g = 1.0;
    if (t < f)
        g = t / f;
    if (length - t < f)
        g = std::min(g, (length - t) / f);
    return std::max(0.0, g);
}

// A tone with a little of its octave, for a rounder sound than a bare sine.
double Tone(double phase)
{
    return 0.8 * std::sin(phase) + 0.2 * std::sin(2.0 * phase);
}

// Start: a chirp rising from 520 Hz to 1560 Hz.
double StartWave(double t, double length)
{
    const double f0 = 520.0, f1 = 1560.0;
    const double k = (f1 - f0) / length;
    const double phase = 2.0 * kPi * (f0 * t + 0.5 * k * t * t);
    return 0.7 * Tone(phase) * Fade(t, length, 12.0);
}

// Stop: a short low blip at 330 Hz, dying away.
double StopWave(double t, double length)
{
    const double phase = 2.0 * kPi * 330.0 * t;
    return 0.8 * Tone(phase) * std::exp(-40.0 * t) * Fade(t, length, 3.0);
}

// Zone crossing: an alarm of two tones, high-low-high-low.
double ResetWave(double t, double length)
{
    const double step = length / 4.0;
    const int part = std::min(3, static_cast<int>(t / step));
    const double freq = (part % 2 == 0) ? 988.0 : 740.0;
    const double local = t - part * step;
    return 0.6 * Tone(2.0 * kPi * freq * t) * Fade(local, step, 6.0);
}

// Lap: a high ping that rings off.
double LapWave(double t, double length)
{
    const double phase = 2.0 * kPi * 1976.0 * t;
    return 0.7 * std::sin(phase) * std::exp(-30.0 * t) * Fade(t, length, 2.0);
}

// Countdown: a tone falling from 1200 Hz to 600 Hz.
double CountdownWave(double t, double length)
{
    const double f0 = 1200.0, f1 = 600.0;
    const double k = (f1 - f0) / length;
    const double phase = 2.0 * kPi * (f0 * t + 0.5 * k * t * t);
    return 0.6 * Tone(phase) * Fade(t, length, 10.0);
}

void PutLE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

std::vector<std::uint8_t> Render(const Clip& clip)
{
    const auto frames = static_cast<std::uint32_t>(std::lround(clip.seconds * clip.rate));
    const std::uint32_t bytesPerSample = static_cast<std::uint32_t>(clip.bits / 8);
    const std::uint32_t dataSize = frames * bytesPerSample;

    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    PutLE(out, 36 + dataSize + (dataSize & 1), 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLE(out, 16, 4);
    PutLE(out, 1, 2); // PCM
    PutLE(out, 1, 2); // mono
    PutLE(out, clip.rate, 4);
    PutLE(out, clip.rate * bytesPerSample, 4);
    PutLE(out, bytesPerSample, 2);
    PutLE(out, static_cast<std::uint32_t>(clip.bits), 2);
    PutTag(out, "data");
    PutLE(out, dataSize, 4);
    const double length = static_cast<double>(frames) / clip.rate;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / clip.rate;
        const double v = std::clamp(clip.wave(t, length), -1.0, 1.0);
        if (clip.bits == 8) {
            out.push_back(static_cast<std::uint8_t>(std::lround(128.0 + 127.0 * v)));
        } else {
            const auto s = static_cast<std::int16_t>(std::lround(32767.0 * v));
            PutLE(out, static_cast<std::uint16_t>(s), 2);
        }
    }
    if (dataSize & 1)
        out.push_back(0); // chunks are padded to an even length
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "resources/sounds";
    const Clip clips[] = {
        {"START", 11025, 8, 0.19, StartWave},      {"STOP", 22050, 8, 0.03, StopWave},
        {"RESET", 22050, 8, 0.24, ResetWave},      {"LAP", 22254, 8, 0.08, LapWave},
        {"CDOWN", 22050, 16, 0.14, CountdownWave},
    };
    int failures = 0;
    for (const Clip& clip : clips) {
        const std::string path = folder + "/" + clip.name + ".wav";
        const std::vector<std::uint8_t> data = Render(clip);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        file.close();
        if (!file) {
            std::fprintf(stderr, "gen_sounds: cannot write %s\n", path.c_str());
            ++failures;
        } else {
            std::printf("%s: %zu bytes\n", path.c_str(), data.size());
        }
    }
    return failures == 0 ? 0 : 1;
}
