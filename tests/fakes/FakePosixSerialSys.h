/*
 * Every terminal, fd, link and lock lives in maps under the one mutex mu_, and each change a
 * blocked call could care about goes through Touch, which bumps generation_ and wakes cv_. Open
 * maps a new fd to a path, and Ioctl, ModemWait, Flush, Flock and Poll find the terminal through
 * that fd. Event fds live only in eventCounters and are never terminals. ModemWait and Poll block
 * on cv_ until the test scripts a change, and WaitFor waits on the same cv_, so a test can learn
 * when the backend has reached a given state. A timed Poll ends empty only after some Touch, never
 * by the wall clock.
 */
#pragma once

// A fake of the system calls of the POSIX serial backend: terminals that
// exist only in memory, with modem lines, counters and queues the test
// scripts. Linux only.
#ifdef __linux__

#include "platform/serial/TPosixSerialPorts.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One in-memory terminal; each field is what the matching ioctl, poll or flock reads or changes.
struct TFakeTty {
    bool isTty = true;
    bool hasSerialInfo = true;
    int uartType = PORT_16550A;
    int lines = 0;
    bool countsSupported = true;
    // Handed out by TIOCGICOUNT and compared by ModemWait against a snapshot taken when the wait
    // began.
    serial_icounter_struct counts{};
    int modemWaitErrno = 0; // nonzero: TIOCMIWAIT fails with it (a driver without it)
    bool hungUp = false;
    // A nonzero inQueue also makes poll report POLLIN.
    int inQueue = 0;
    int outQueue = 0;
    // Set by Flock and cleared when the fd that locked it is closed.
    bool locked = false;
    termios2 termios{};
    // Each entry names a call, some with their argument, in the order they arrived.
    std::vector<std::string> log;
};

class TFakePosixSerialSys final : public IPosixSerialSys {
public:
    static constexpr std::chrono::seconds kSafety{10};

    // --- scripting (any thread) ---
    // Opening the path fails with this error number.
    void FailOpen(const std::string& path, int err)
    {
        std::lock_guard lock(mu_);
        // Checked before the path is looked up, so even an added terminal fails to open.
        openErrors_[path] = err;
    }
    void AddTty(const std::string& path, TFakeTty tty = {})
    {
        std::lock_guard lock(mu_);
        files_[path] = tty;
    }
    void AddLink(const std::string& link, const std::string& target)
    {
        std::lock_guard lock(mu_);
        links_[link] = target;
        files_[link]; // opening the link opens a terminal of its own here
    }
    template <class F> void Change(const std::string& path, F f)
    {
        std::lock_guard lock(mu_);
        // at throws std::out_of_range for an unknown path; Touch wakes blocked ModemWait and Poll
        // calls and WaitFor.
        f(files_.at(path));
        Touch();
    }
    // New modem lines; the counters of the changed lines move as a UART's do.
    void SetLines(const std::string& path, int lines)
    {
        Change(path, [lines](TFakeTty& t) {
            // Only flipped lines count: going from CTS alone to CTS and DSR raises just counts.dsr
            // by one, which ends a ModemWait on DSR.
            const int flipped = t.lines ^ lines;
            t.lines = lines;
            t.counts.cts += (flipped & TIOCM_CTS) != 0;
            t.counts.dsr += (flipped & TIOCM_DSR) != 0;
            t.counts.rng += (flipped & TIOCM_RNG) != 0;
            t.counts.dcd += (flipped & TIOCM_CD) != 0;
        });
    }
    TFakeTty Tty(const std::string& path)
    {
        std::lock_guard lock(mu_);
        return files_.at(path);
    }
    // Blocks until the condition on the fake holds; false after the safety
    // timeout.
    bool WaitFor(const std::function<bool(TFakePosixSerialSys&)>& done)
    {
        std::unique_lock lock(mu_);
        // The predicate runs with mu_ already held, so it must read members directly, such as
        // LineReadsLocked, and never call a method that locks mu_ again.
        return cv_.wait_for(lock, kSafety, [&] { return done(*this); });
    }

    // --- observed (read under WaitFor, or after the threads are gone) ---
    int modemWaiters = 0;
    int modemWaitCalls = 0;
    int interrupts = 0;
    int pollCalls = 0;
    std::vector<int> timedPolls; // the timeouts of polls that had one
    int timedPollers = 0;        // threads inside a poll with a timeout now
    // An fd present here is an event fd; the value is its counter.
    std::map<int, std::uint64_t> eventCounters;
    std::map<std::string, int> openErrors_;
    std::vector<int> openFlags;

    // --- the calls ---
    int Open(const char* path, int flags) override
    {
        std::lock_guard lock(mu_);
        if (const auto refused = openErrors_.find(path); refused != openErrors_.end())
            return Fail(refused->second);
        auto it = files_.find(path);
        if (it == files_.end())
            return Fail(ENOENT);
        openFlags.push_back(flags);
        it->second.log.push_back("open");
        // Terminal fds and event fds share nextFd_, so the two kinds never get the same number.
        const int fd = nextFd_++;
        fds_[fd] = path;
        return fd;
    }
    int Close(int fd) override
    {
        std::lock_guard lock(mu_);
        // erase returns 1 only for an event fd, which is closed here without touching any
        // terminal.
        if (eventCounters.erase(fd))
            return 0;
        auto it = fds_.find(fd);
        if (it == fds_.end())
            return Fail(EBADF);
        TFakeTty& t = files_.at(it->second);
        t.log.push_back("close");
        // operator[] inserts 0 for a path nobody locked; fds start at 100, so 0 never matches an
        // open fd.
        if (lockedBy_[it->second] == fd) {
            t.locked = false;
            lockedBy_.erase(it->second);
        }
        fds_.erase(it);
        // A Poll still watching the closed fd then wakes and sees POLLNVAL.
        Touch();
        return 0;
    }
    int Ioctl(int fd, unsigned long request, void* arg) override
    {
        std::lock_guard lock(mu_);
        TFakeTty* t = TtyOf(fd);
        if (!t)
            return Fail(EBADF);
        if (!t->isTty)
            return Fail(ENOTTY);
        switch (request) {
        case TCGETS2:
            *static_cast<termios2*>(arg) = t->termios;
            return 0;
        case TCSETS2:
            t->log.push_back("TCSETS2");
            t->termios = *static_cast<termios2*>(arg);
            return 0;
        case TIOCMGET:
            if (t->hungUp)
                return Fail(EIO);
            *static_cast<int*>(arg) = t->lines;
            ++lineReads_;
            return 0;
        case TIOCMBIS:
            t->log.push_back("TIOCMBIS " + std::to_string(*static_cast<int*>(arg)));
            // Unlike SetLines, these leave counts alone and do not Touch, so a blocked ModemWait
            // does not see lines the program sets itself.
            t->lines |= *static_cast<int*>(arg);
            return 0;
        case TIOCMBIC:
            t->log.push_back("TIOCMBIC " + std::to_string(*static_cast<int*>(arg)));
            t->lines &= ~*static_cast<int*>(arg);
            return 0;
        case TIOCGICOUNT:
            if (!t->countsSupported)
                return Fail(EINVAL);
            *static_cast<serial_icounter_struct*>(arg) = t->counts;
            return 0;
        case TIOCINQ:
            *static_cast<int*>(arg) = t->inQueue;
            return 0;
        case TIOCOUTQ:
            *static_cast<int*>(arg) = t->outQueue;
            return 0;
        case TIOCEXCL:
            t->log.push_back("TIOCEXCL");
            return 0;
        case TIOCGSERIAL:
            if (!t->hasSerialInfo)
                return Fail(ENOTTY);
            *static_cast<serial_struct*>(arg) = {};
            static_cast<serial_struct*>(arg)->type = t->uartType;
            return 0;
        default:
            return Fail(ENOTTY);
        }
    }
    int ModemWait(int fd, int lines) override
    {
        std::unique_lock lock(mu_);
        TFakeTty* t = TtyOf(fd);
        if (!t)
            return Fail(EBADF);
        // A scripted errno fails before the call is counted or the thread becomes a waiter.
        if (t->modemWaitErrno)
            return Fail(t->modemWaitErrno);
        ++modemWaitCalls;
        ++modemWaiters;
        Touch();
        const serial_icounter_struct before = t->counts;
        auto changed = [&] {
            const auto& c = t->counts;
            return ((lines & TIOCM_CTS) && c.cts != before.cts) || ((lines & TIOCM_DSR) && c.dsr != before.dsr) ||
                   ((lines & TIOCM_RNG) && c.rng != before.rng) || ((lines & TIOCM_CD) && c.dcd != before.dcd);
        };
        // Wakes on a change in one of the selected counters, an interrupt or a hangup; spurious
        // wakeups recheck the predicate.
        cv_.wait(lock, [&] { return changed() || interrupt_ || t->hungUp; });
        --modemWaiters;
        Touch();
        // A change is reported even when an interrupt is also pending; interrupt_ is cleared only
        // on the EINTR path.
        if (changed())
            return 0;
        if (interrupt_) {
            interrupt_ = false;
            return Fail(EINTR);
        }
        return Fail(EIO);
    }
    int Flush(int fd, int queue) override
    {
        std::lock_guard lock(mu_);
        TFakeTty* t = TtyOf(fd);
        if (!t)
            return Fail(EBADF);
        t->log.push_back("TCFLSH " + std::to_string(queue));
        // Only the input flush empties inQueue; outQueue is never changed here.
        if (queue == TCIFLUSH)
            t->inQueue = 0;
        return 0;
    }
    int Flock(int fd, int operation) override
    {
        std::lock_guard lock(mu_);
        TFakeTty* t = TtyOf(fd);
        if (!t)
            return Fail(EBADF);
        t->log.push_back("flock " + std::to_string(operation));
        // The operation value is not examined: a second flock on any fd of the same path fails,
        // the locking fd included.
        if (t->locked)
            return Fail(EWOULDBLOCK);
        t->locked = true;
        lockedBy_[fds_.at(fd)] = fd;
        return 0;
    }
    int Poll(pollfd* fds, unsigned count, int timeoutMs) override
    {
        std::unique_lock lock(mu_);
        ++pollCalls;
        // A negative timeout means wait without end and is not recorded.
        if (timeoutMs >= 0)
            timedPolls.push_back(timeoutMs);
        cv_.notify_all(); // for WaitFor; "time" does not pass by it
        const std::uint64_t start = generation_;
        for (;;) {
            int ready = 0;
            for (unsigned i = 0; i < count; ++i) {
                fds[i].revents = Ready(fds[i]);
                ready += fds[i].revents != 0;
            }
            // "Time" passes only when something changes.
            if (ready || timeoutMs == 0 || (timeoutMs > 0 && generation_ != start))
                return ready;
            if (timeoutMs > 0) {
                // timedPollers lets a test wait in WaitFor until a thread sits in a timed poll;
                // the notify lets WaitFor see the new count.
                ++timedPollers;
                cv_.notify_all();
                cv_.wait(lock);
                --timedPollers;
            } else {
                cv_.wait(lock);
            }
        }
    }
    int MakeEventFd() override
    {
        std::lock_guard lock(mu_);
        const int fd = nextFd_++;
        eventCounters[fd] = 0;
        return fd;
    }
    void RaiseEventFd(int fd) override
    {
        std::lock_guard lock(mu_);
        // operator[] creates a counter for an fd MakeEventFd never returned.
        ++eventCounters[fd];
        Touch();
    }
    void ResetEventFd(int fd) override
    {
        std::lock_guard lock(mu_);
        // No Touch: resetting never makes anything ready.
        eventCounters[fd] = 0;
    }
    void Interrupt(pthread_t) override
    {
        std::lock_guard lock(mu_);
        ++interrupts;
        if (modemWaiters > 0) // a signal to a thread not yet blocked is lost
            interrupt_ = true;
        Touch();
    }
    std::string RealPath(const std::string& path) override
    {
        std::lock_guard lock(mu_);
        auto it = links_.find(path);
        // Only one level of link is followed.
        return it == links_.end() ? path : it->second;
    }

    int LineReads()
    {
        std::lock_guard lock(mu_);
        return lineReads_;
    }
    // Takes no lock; call it only while mu_ is held.
    int LineReadsLocked() const { return lineReads_; } // inside WaitFor

private:
    static int Fail(int err)
    {
        errno = err;
        return -1;
    }
    void Touch()
    {
        ++generation_;
        cv_.notify_all();
    }
    TFakeTty* TtyOf(int fd)
    {
        auto it = fds_.find(fd);
        return it == fds_.end() ? nullptr : &files_.at(it->second);
    }
    short Ready(const pollfd& p)
    {
        // An event fd reads as ready only when POLLIN was asked for and its counter is above 0.
        if (auto e = eventCounters.find(p.fd); e != eventCounters.end())
            return (p.events & POLLIN) && e->second > 0 ? POLLIN : 0;
        TFakeTty* t = TtyOf(p.fd);
        if (!t)
            return POLLNVAL;
        // A hangup is reported whatever events were asked for.
        if (t->hungUp)
            return POLLHUP;
        return (p.events & POLLIN) && t->inQueue > 0 ? POLLIN : 0;
    }

    std::mutex mu_;
    std::condition_variable cv_;
    std::uint64_t generation_ = 0;
    std::map<std::string, TFakeTty> files_;
    std::map<std::string, std::string> links_;
    std::map<std::string, int> lockedBy_;
    std::map<int, std::string> fds_;
    int nextFd_ = 100;
    bool interrupt_ = false;
    int lineReads_ = 0;
};

#endif
