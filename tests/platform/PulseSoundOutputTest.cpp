#include "platform/sound/TPulseSoundOutput.h"
#include "platform/sound/TThreadedSoundPlayer.h"
#include "platform/sound/TWaveClip.h"
#include "tests/platform/TempFolder.h"
#include "tests/platform/WaveFile.h"

#include <gtest/gtest.h>

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct NeverInterrupted final : ISoundInterrupt {
    bool Requested() const override { return false; }
    bool WaitFor(std::chrono::microseconds) const override { return false; }
};

// A sound server that takes connections and never answers, as one stopped
// with SIGSTOP does.
class FrozenServer {
public:
    explicit FrozenServer(const std::filesystem::path& path)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 8) == 0;
    }
    ~FrozenServer()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Ok() const { return ok_; }
    // Waits until a client knocks (guard against a hang: 10 s).
    bool ClientWaiting() const
    {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 10000) == 1;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

std::shared_ptr<const TWaveClip> Clip()
{
    return TWaveClip::Parse(MakeWaveFile(22050, 8, 1, 2205));
}

TEST(TPulseSoundOutput, WithoutAServerClipsPlaySilently)
{
    ASSERT_TRUE(TPulseSoundOutput::LibraryAvailable()); // libpulse-simple, as the build machine has it
    TTempFolder dir;
    TPulseSoundOutput output("unix:" + (dir.Path() / "no-server").string());
    NeverInterrupted never;
    output.Play(Clip(), never);
    output.Play(Clip(), never); // tries again, and fails again silently
}

TEST(TPulseSoundOutput, AFrozenServerHoldsUpOnlyTheSoundThread)
{
    TTempFolder dir;
    const auto socketPath = dir.Path() / "native";
    FrozenServer server(socketPath);
    ASSERT_TRUE(server.Ok());
    TSoundThreadTiming timing;
    timing.ExitGrace = 0ms;
    auto player = std::make_unique<TThreadedSoundPlayer>(
        [](const std::string&) { return MakeWaveFile(11025, 8, 1, 2000); },
        [path = socketPath.string()]() -> std::unique_ptr<ISoundOutput> {
            return std::make_unique<TPulseSoundOutput>("unix:" + path);
        },
        timing);
    player->Play("start");
    ASSERT_TRUE(server.ClientWaiting()); // the sound thread now waits for the server
    for (int i = 0; i < 100; ++i)
        player->Play("lap");
    player.reset(); // and does not keep the player from going
}

} // namespace
