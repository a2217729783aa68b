#pragma once

#include "platform/sound/SoundOutput.h"

#include <cstdint>
#include <memory>
#include <string>

struct pa_simple;

// Plays clips through the desktop's sound server with the PulseAudio simple
// API, which PipeWire serves too. The client library is loaded when the
// first clip plays, not with the program; without it, or without a server,
// clips play silently.
//
// A clip gets a stream of its own format and a short buffer, written piece by
// piece so that a newer clip can cut in. Once a clip has played out, its
// stream is closed: an idle output holds no connection and wakes nothing.
class TPulseSoundOutput final : public ISoundOutput {
public:
    // `server`: a server address such as "unix:/run/user/1000/pulse/native";
    // empty for the user's default.
    explicit TPulseSoundOutput(std::string server = {});
    ~TPulseSoundOutput() override;
    TPulseSoundOutput(const TPulseSoundOutput&) = delete;
    TPulseSoundOutput& operator=(const TPulseSoundOutput&) = delete;

    void Play(const std::shared_ptr<const TWaveClip>& clip, const ISoundInterrupt& interrupt) override;
    void Stop() override { Close(); }

    // Whether the client library could be loaded (loads it).
    static bool LibraryAvailable();

private:
    struct Api;
    static const Api* LoadApi();
    void Close();

    std::string server_;
    pa_simple* stream_ = nullptr;
    // The format of the open stream.
    std::uint32_t rate_ = 0;
    int bits_ = 0;
    int channels_ = 0;
};
