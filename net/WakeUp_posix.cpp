/*
 * Wakes the poll loop through a non-blocking pipe. Signal writes a byte to one end; Wait polls the
 * other end together with the socket and then empties the pipe, so any number of signals sent
 * before a wait end it once.
 */
#include "net/WakeUp.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

TWakeUp::TWakeUp()
{
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        read_ = fds[0];
        write_ = fds[1];
    }
}

TWakeUp::~TWakeUp()
{
    if (read_ >= 0)
        close(static_cast<int>(read_));
    if (write_ >= 0)
        close(static_cast<int>(write_));
}

void TWakeUp::Signal() const
{
    if (write_ >= 0) {
        const char b = 1;
        // A full pipe already holds a signal.
        [[maybe_unused]] const auto n = write(static_cast<int>(write_), &b, 1);
    }
}

TWakeUp::TReady TWakeUp::Wait(int socket, bool write, std::chrono::milliseconds timeout) const
{
    pollfd p[2]{};
    // When no pipe could be made, read_ is -1, which poll ignores, so only the socket is watched.
    p[0] = {static_cast<int>(read_), POLLIN, 0};
    nfds_t n = 1;
    if (socket >= 0) {
        p[1] = {socket, static_cast<short>(POLLIN | (write ? POLLOUT : 0)), 0};
        n = 2;
    }
    TReady ready;
    const int ms = static_cast<int>(std::clamp<long long>(timeout.count(), 0, 60'000));
    if (poll(p, n, ms) < 0 && errno != EINTR) {
        ready.Failed = true;
        return ready;
    }
    char buf[64];
    // Reads until the non-blocking pipe is empty, whatever ended the wait.
    while (read_ >= 0 && read(static_cast<int>(read_), buf, sizeof buf) > 0) {
    }
    if (n == 2) {
        ready.Readable = (p[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        ready.Writable = (p[1].revents & POLLOUT) != 0;
    }
    return ready;
}
