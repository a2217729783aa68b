#include "platform/sound/TPulseSoundOutput.h"

#include "platform/sound/TWaveClip.h"

#include <pulse/simple.h>

#include <algorithm>

#include <dlfcn.h>

// The few functions of libpulse-simple the output uses, looked up at run time
// so that the program neither needs the library nor loads it before the
// first clip.
struct TPulseSoundOutput::Api {
    decltype(&pa_simple_new) New = nullptr;
    decltype(&pa_simple_free) Free = nullptr;
    decltype(&pa_simple_write) Write = nullptr;
    decltype(&pa_simple_flush) Flush = nullptr;
    decltype(&pa_simple_get_latency) Latency = nullptr;
};

namespace {

// The buffer the server keeps filled: short, so that a newer clip cuts in
// soon and writing can stop between pieces.
constexpr std::uint32_t kBufferMs = 100;
constexpr std::uint32_t kPieceMs = 25;
// Kept beyond the reported latency before the stream is closed.
constexpr auto kTail = std::chrono::milliseconds(50);
// A latency beyond this is not believed.
constexpr pa_usec_t kLatencyLimitUs = 2000000;

template <typename F> bool Find(void* library, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

} // namespace

TPulseSoundOutput::TPulseSoundOutput(std::string server)
    : server_(std::move(server))
{
}

TPulseSoundOutput::~TPulseSoundOutput()
{
    Close();
}

const TPulseSoundOutput::Api* TPulseSoundOutput::LoadApi()
{
    // Loaded once and never unloaded: the library registers handlers of its
    // own with the process.
    static const Api* const api = []() -> const Api* {
        void* library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static Api a;
        if (!Find(library, "pa_simple_new", a.New) || !Find(library, "pa_simple_free", a.Free) ||
            !Find(library, "pa_simple_write", a.Write) || !Find(library, "pa_simple_flush", a.Flush) ||
            !Find(library, "pa_simple_get_latency", a.Latency))
            return nullptr;
        return &a;
    }();
    return api;
}

bool TPulseSoundOutput::LibraryAvailable()
{
    return LoadApi() != nullptr;
}

void TPulseSoundOutput::Close()
{
    if (stream_)
        LoadApi()->Free(stream_);
    stream_ = nullptr;
}

void TPulseSoundOutput::Play(const std::shared_ptr<const TWaveClip>& clip, const ISoundInterrupt& interrupt)
{
    const Api* api = LoadApi();
    if (!api || !clip)
        return;
    int error = 0;
    // Cut off the clip before: drop what its stream still holds, or close a
    // stream of another format.
    if (stream_ && (clip->Rate() != rate_ || clip->Bits() != bits_ || clip->Channels() != channels_))
        Close();
    if (stream_ && api->Flush(stream_, &error) < 0)
        Close();
    if (!stream_) {
        pa_sample_spec spec{};
        spec.format = clip->Bits() == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
        spec.rate = clip->Rate();
        spec.channels = static_cast<std::uint8_t>(clip->Channels());
        const std::uint64_t bytesPerSecond = static_cast<std::uint64_t>(clip->Rate()) * clip->FrameBytes();
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(bytesPerSecond * kBufferMs / 1000);
        buffer.prebuf = 0; // play as soon as anything arrives, even a clip shorter than the buffer
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        stream_ = api->New(server_.empty() ? nullptr : server_.c_str(), "PieceCount", PA_STREAM_PLAYBACK, nullptr,
                           "Signal", &spec, nullptr, &buffer, &error);
        if (!stream_)
            return;
        rate_ = clip->Rate();
        bits_ = clip->Bits();
        channels_ = clip->Channels();
    }

    const std::size_t frame = clip->FrameBytes();
    const std::size_t piece = std::max<std::size_t>(frame,
                                                    static_cast<std::size_t>(clip->Rate()) * kPieceMs / 1000 * frame);
    for (std::size_t at = 0; at < clip->SampleBytes(); at += piece) {
        if (interrupt.Requested())
            return;
        const std::size_t n = std::min(piece, clip->SampleBytes() - at);
        if (api->Write(stream_, clip->Samples() + at, n, &error) < 0) {
            Close();
            return;
        }
    }
    // Let the clip play out, then close the stream; a newer clip takes over
    // the stream instead. (No drain: without prebuffering the server never
    // reports one finished.)
    pa_usec_t latency = api->Latency(stream_, &error);
    if (latency == static_cast<pa_usec_t>(-1) || latency > kLatencyLimitUs)
        latency = pa_usec_t{kBufferMs} * 1000;
    if (interrupt.WaitFor(std::chrono::microseconds(latency) + kTail))
        return;
    Close();
}
