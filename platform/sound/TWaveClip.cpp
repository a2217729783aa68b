/*
 * Parse checks the RIFF and WAVE tags, then walks the chunks from offset 12. It reads the fmt
 * chunk, which must be PCM, and stops at the first data chunk, which has to come after it. The
 * whole file is kept, together with the offset of the samples.
 */
#include "platform/sound/TWaveClip.h"

#include <cstring>

namespace {

// Little-endian read: the bytes 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t LE(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

bool IdAt(const std::vector<std::uint8_t>& b, std::size_t at, const char* id)
{
    return std::memcmp(b.data() + at, id, 4) == 0;
}

} // namespace

std::shared_ptr<const TWaveClip> TWaveClip::Parse(std::vector<std::uint8_t> file)
{
    if (file.size() < 12 || !IdAt(file, 0, "RIFF") || !IdAt(file, 8, "WAVE"))
        return nullptr;
    std::shared_ptr<TWaveClip> clip(new TWaveClip);
    bool haveFormat = false;
    std::size_t at = 12;
    while (file.size() - at >= 8) {
        const std::size_t size = LE(file, at + 4, 4);
        const std::size_t body = at + 8;
        // Comparing against the bytes that remain, rather than adding size to body, avoids
        // overflow.
        if (size > file.size() - body)
            return nullptr;
        if (IdAt(file, at, "fmt ")) {
            if (size < 16 || LE(file, body, 2) != 1) // PCM only
                return nullptr;
            clip->channels_ = static_cast<int>(LE(file, body + 2, 2));
            clip->rate_ = LE(file, body + 4, 4);
            clip->bits_ = static_cast<int>(LE(file, body + 14, 2));
            if (clip->channels_ < 1 || clip->rate_ == 0 || (clip->bits_ != 8 && clip->bits_ != 16))
                return nullptr;
            haveFormat = true;
        } else if (IdAt(file, at, "data")) {
            if (!haveFormat)
                return nullptr;
            clip->samplesAt_ = body;
            // Whole frames only.
            clip->sampleBytes_ = size - size % clip->FrameBytes();
            clip->file_ = std::move(file);
            return clip;
        }
        // Chunks are padded to an even size.
        if (size + (size & 1) > file.size() - body)
            return nullptr;
        at = body + size + (size & 1);
    }
    return nullptr;
}

std::uint64_t TWaveClip::DurationUs() const
{
    const std::uint64_t frames = sampleBytes_ / FrameBytes();
    // Parse guarantees a non-zero rate. For example, 44100 frames at 44100 Hz give 1000000 µs.
    return frames * 1000000u / rate_;
}
