#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// An uncompressed PCM RIFF WAVE file held in memory: the whole file as read
// (Windows plays it from there) and where its samples lie in it.
class TWaveClip {
public:
    // The clip in `file`; nullptr for anything but a well-formed PCM WAVE
    // file of 8 or 16 bits per sample.
    static std::shared_ptr<const TWaveClip> Parse(std::vector<std::uint8_t> file);

    const std::vector<std::uint8_t>& File() const { return file_; }
    const std::uint8_t* Samples() const { return file_.data() + samplesAt_; }
    std::size_t SampleBytes() const { return sampleBytes_; }
    int Channels() const { return channels_; }
    std::uint32_t Rate() const { return rate_; }
    int Bits() const { return bits_; } // 8: unsigned, 16: signed little-endian
    std::size_t FrameBytes() const { return static_cast<std::size_t>(channels_) * static_cast<std::size_t>(bits_ / 8); }
    // Playing time in microseconds.
    std::uint64_t DurationUs() const;

private:
    TWaveClip() = default;
    std::vector<std::uint8_t> file_;
    std::size_t samplesAt_ = 0;
    std::size_t sampleBytes_ = 0;
    int channels_ = 0;
    std::uint32_t rate_ = 0;
    int bits_ = 0;
};
