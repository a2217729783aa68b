/*
 * Builds the POSIX serial backend's real system calls and the process-wide ports.
 * TRealPosixSerialSys forwards each call of IPosixSerialSys to the kernel. Its constructor
 * installs a do-nothing handler for SIGURG, so that pthread_kill can break a helper thread out of
 * TIOCMIWAIT. The ports are made once, on first use, from the current user's port map, and the
 * map's messages are printed to stderr.
 */
#include "platform/serial/TPosixSerialPorts.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// The signal that ends a TIOCMIWAIT of our helper threads. Its handler does
// nothing and is installed without SA_RESTART, so the call returns EINTR.
constexpr int kWakeSignal = SIGURG;

void NoOp(int)
{
}

void InstallWakeSignal()
{
    // call_once makes every instance and every thread share one installation of the handler.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_handler = NoOp;
        sigemptyset(&sa.sa_mask);
        // Without SA_RESTART, a blocked ioctl returns EINTR instead of resuming after the signal.
        sa.sa_flags = 0;
        sigaction(kWakeSignal, &sa, nullptr);
    });
}

class TRealPosixSerialSys final : public IPosixSerialSys {
public:
    TRealPosixSerialSys() { InstallWakeSignal(); }

    int Open(const char* path, int flags) override { return ::open(path, flags); }
    int Close(int fd) override { return ::close(fd); }
    int Ioctl(int fd, unsigned long request, void* arg) override { return ::ioctl(fd, request, arg); }
    // TIOCMIWAIT blocks until one of the `lines` (TIOCM_* bits) changes; Interrupt is the way to
    // end it early.
    int ModemWait(int fd, int lines) override { return ::ioctl(fd, TIOCMIWAIT, static_cast<unsigned long>(lines)); }
    int Flush(int fd, int queue) override { return ::ioctl(fd, TCFLSH, queue); }
    int Flock(int fd, int operation) override { return ::flock(fd, operation); }
    int Poll(pollfd* fds, unsigned count, int timeoutMs) override { return ::poll(fds, count, timeoutMs); }
    // Nonblocking, so that ResetEventFd on a counter at zero returns at once instead of waiting.
    int MakeEventFd() override { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }
    void RaiseEventFd(int fd) override
    {
        const std::uint64_t one = 1;
        // Adding 1 to the eventfd counter makes it readable and wakes a poll on it; the result is
        // ignored.
        [[maybe_unused]] const auto n = ::write(fd, &one, sizeof one);
    }
    void ResetEventFd(int fd) override
    {
        std::uint64_t value;
        // Reading an eventfd returns its counter and sets it back to zero.
        [[maybe_unused]] const auto n = ::read(fd, &value, sizeof value);
    }
    void Interrupt(pthread_t thread) override { pthread_kill(thread, kWakeSignal); }
    std::string RealPath(const std::string& path) override
    {
        char buf[PATH_MAX];
        // A path that cannot be resolved comes back as it was given.
        return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
    }
};

} // namespace

IPosixSerialSys& RealPosixSerialSys()
{
    // A function-local static gives one instance, built on first use, so the wake handler is
    // installed before any call goes through it.
    static TRealPosixSerialSys sys;
    return sys;
}

ISerialPorts& SystemSerialPorts()
{
    // The port map and its messages are loaded once; every later call returns the same ports.
    static TPosixSerialPorts ports = [] {
        std::vector<std::string> messages;
        TSerialPortMap map = TSerialPortMap::ForCurrentUser(&messages);
        for (const std::string& m : messages)
            std::fprintf(stderr, "piececount: %s\n", m.c_str());
        return TPosixSerialPorts(RealPosixSerialSys(), std::move(map));
    }();
    return ports;
}
