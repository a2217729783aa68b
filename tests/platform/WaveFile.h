/*
 * Builds a PCM WAVE file in memory with the canonical 44-byte header: a RIFF header, a 16-byte
 * format chunk, and a data chunk of ramp bytes padded to an even length.
 */
#pragma once

#include <cstdint>
#include <vector>

// A PCM RIFF WAVE file of `frames` frames of a ramp, in memory.
inline std::vector<std::uint8_t> MakeWaveFile(std::uint32_t rate, int bits, int channels, std::uint32_t frames)
{
    std::vector<std::uint8_t> f;
    // Writes v little-endian, low byte first.
    const auto put = [&f](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto id = [&f](const char* s) {
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<std::uint8_t>(s[i]));
    };
    const std::uint32_t block = static_cast<std::uint32_t>(channels * bits / 8);
    const std::uint32_t data = frames * block;
    id("RIFF");
    // 36 counts "WAVE", the 24-byte format chunk and the data chunk's 8-byte header.
    put(36 + data + (data & 1), 4);
    id("WAVE");
    id("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(static_cast<std::uint32_t>(channels), 2);
    put(rate, 4);
    put(rate * block, 4);
    put(block, 2);
    put(static_cast<std::uint32_t>(bits), 2);
    id("data");
    put(data, 4);
    for (std::uint32_t i = 0; i < data; ++i)
        f.push_back(static_cast<std::uint8_t>(i));
    if (data & 1)
        f.push_back(0);
    return f;
}
