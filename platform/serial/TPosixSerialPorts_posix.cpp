#include "platform/serial/TPosixSerialPorts.h"
#include "platform/time/TickSource.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int kPollFallbackMs = 1;
constexpr int kENOIOCTLCMD = 515; // leaks out of a few drivers
constexpr std::uint32_t kModemEvents = SerialEvent::Cts | SerialEvent::Dsr | SerialEvent::Rlsd | SerialEvent::Ring;
// Events read from the driver's counters and the output queue, every
// kStatusPollMs while they are asked for: no wait of the kernel reports them.
constexpr std::uint32_t kStatusEvents = SerialEvent::Break | SerialEvent::Err | SerialEvent::TxEmpty;
constexpr int kStatusPollMs = 10;

struct TBaudCode {
    std::uint32_t rate;
    tcflag_t code;
};
constexpr TBaudCode kBaudCodes[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},         {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

std::uint32_t StatusBits(int lines)
{
    std::uint32_t s = 0;
    if (lines & TIOCM_CTS)
        s |= MS_CTS_ON;
    if (lines & TIOCM_DSR)
        s |= MS_DSR_ON;
    if (lines & TIOCM_RNG)
        s |= MS_RING_ON;
    if (lines & TIOCM_CD)
        s |= MS_RLSD_ON;
    return s;
}

bool NotSupported(int err)
{
    return err == EINVAL || err == ENOTTY || err == ENOSYS || err == EOPNOTSUPP || err == kENOIOCTLCMD;
}

// The four modem lines: their bit in TIOCMGET, in the status word, their
// event and their transition counter.
struct TModemLine {
    int tiocm;
    std::uint32_t status;
    std::uint32_t event;
    int serial_icounter_struct::*counter;
};
constexpr TModemLine kModemLines[] = {
    {TIOCM_CTS, MS_CTS_ON, SerialEvent::Cts, &serial_icounter_struct::cts},
    {TIOCM_DSR, MS_DSR_ON, SerialEvent::Dsr, &serial_icounter_struct::dsr},
    {TIOCM_RNG, MS_RING_ON, SerialEvent::Ring, &serial_icounter_struct::rng},
    {TIOCM_CD, MS_RLSD_ON, SerialEvent::Rlsd, &serial_icounter_struct::dcd},
};

// Changes a slow consumer lets pile up one by one before runs of the same
// lines are merged (the count stays exact).
constexpr std::size_t kPendingMergeFrom = 4096;

std::uint32_t Moved(int now, int before)
{
    return static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(before); // wraps
}

// Waits for the events of one watcher. Modem-line changes are taken by a
// helper thread that sits in TIOCMIWAIT (which no file descriptor can
// interrupt: a signal ends it) or, for drivers without it, reads the lines
// every kPollFallbackMs. At every wake it reads the driver's transition
// counters (TIOCGICOUNT) where the driver keeps them, so that changes that
// came and went between two wakes are counted all the same; then the lines.
// Each change goes with the lines and the tick of its moment into `pending_`,
// and `wakeFd_` is raised; the helper waits for nothing else. Received
// characters come through poll on the device itself.
class TPosixSerialWaiter final : public ISerialEventWaiter {
public:
    TPosixSerialWaiter(IPosixSerialSys& sys, int fd, const std::atomic<std::uint32_t>& mask)
        : sys_(sys), fd_(fd), mask_(mask), stopFd_(sys.MakeEventFd()), wakeFd_(sys.MakeEventFd())
    {
    }

    ~TPosixSerialWaiter() override
    {
        Retire();
        if (stopFd_ >= 0)
            sys_.Close(stopFd_);
        if (wakeFd_ >= 0)
            sys_.Close(wakeFd_);
    }

    void SignalStop() override
    {
        stop_.store(true);
        if (stopFd_ >= 0)
            sys_.RaiseEventFd(stopFd_);
    }

    TWaitResult Wait(std::vector<TPortEvent>& changes) override
    {
        if (stopFd_ < 0 || wakeFd_ < 0)
            return TWaitResult::Broken;
        const std::uint32_t mask = mask_.load();
        if (!started_ && !stop_.load()) {
            started_ = true;
            if (mask & kModemEvents)
                StartHelper(mask);
            if (mask & kStatusEvents)
                statusWatch_ = std::thread([this, mask] { RunStatusWatch(mask); });
        }
        for (;;) {
            bool rxChar = false;
            bool rxArmed = false;
            if (mask & SerialEvent::RxChar) {
                int queued = 0;
                if (sys_.Ioctl(fd_, TIOCINQ, &queued) == 0) {
                    rxChar = queued > lastInQue_;
                    lastInQue_ = queued;
                    // While unread bytes wait, poll would report them again
                    // and again: watch for input only on an empty queue.
                    rxArmed = queued == 0;
                }
            }
            pollfd fds[3] = {{stopFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {fd_, short(rxArmed ? POLLIN : 0), 0}};
            if (!rxChar && sys_.Poll(fds, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return TWaitResult::Broken;
            }
            if (fds[0].revents || stop_.load())
                return TWaitResult::Stopped;
            const std::size_t before = changes.size();
            if (fds[1].revents) {
                sys_.ResetEventFd(wakeFd_);
                std::lock_guard lock(pendingMu_);
                for (TPortEvent& c : pending_)
                    if ((c.Events &= mask) != 0)
                        changes.push_back(c);
                pending_.clear();
                if (broken_.load())
                    return TWaitResult::Broken;
            }
            if (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL))
                return TWaitResult::Broken; // the adapter was unplugged
            if (fds[2].revents & POLLIN)
                continue; // counted at the top
            if (rxChar)
                changes.push_back({SerialEvent::RxChar, lastStatus_.load(), Ticks().GetTickCount(), 1});
            if (changes.size() > before)
                return TWaitResult::Events;
        }
    }

    void Retire() override
    {
        stop_.store(true);
        if (stopFd_ >= 0)
            sys_.RaiseEventFd(stopFd_);
        if (statusWatch_.joinable())
            statusWatch_.join(); // its pauses end on the stop signal
        if (!helper_.joinable())
            return;
        std::unique_lock lock(helperMu_);
        // TIOCMIWAIT ends only on a signal. A signal sent just before the
        // helper enters the call is lost, so it is sent again until the
        // helper has gone.
        while (!helperDone_) {
            sys_.Interrupt(helper_.native_handle());
            helperDoneCv_.wait_for(lock, std::chrono::milliseconds(1));
        }
        lock.unlock();
        helper_.join();
    }

private:
    struct TLineState {
        std::uint32_t status = 0;
        serial_icounter_struct counts{};
        bool haveCounts = false;
    };

    void StartHelper(std::uint32_t mask)
    {
        int lines = 0;
        for (const TModemLine& l : kModemLines)
            if (mask & l.event)
                lines |= l.tiocm;
        helper_ = std::thread([this, mask, lines] { RunHelper(mask, lines); });
    }

    // The counters first, then the lines: a change between the two reads
    // shows in the lines only, and the next reading of the counters has it.
    bool Read(TLineState& s)
    {
        s.haveCounts = sys_.Ioctl(fd_, TIOCGICOUNT, &s.counts) == 0;
        int bits = 0;
        if (sys_.Ioctl(fd_, TIOCMGET, &bits) != 0)
            return false;
        s.status = StatusBits(bits);
        return true;
    }

    // True when the counters of the trusted lines agree with the lines read:
    // each moved by an odd number exactly when its line stands the other way.
    bool Agrees(const TLineState& now, std::uint32_t watched) const
    {
        if (!now.haveCounts || !last_.haveCounts)
            return true;
        for (const TModemLine& l : kModemLines)
            if (!CounterAgrees(l, now, watched))
                return false;
        return true;
    }

    // A watched, trusted line's counter moved by an odd number exactly when
    // the line stands the other way than at the last reading.
    bool CounterAgrees(const TModemLine& l, const TLineState& now, std::uint32_t watched) const
    {
        if (!(watched & l.status) || !(trusted_ & l.status))
            return true;
        const bool odd = Moved(now.counts.*l.counter, last_.counts.*l.counter) & 1u;
        return odd == (((now.status ^ level_) & l.status) != 0);
    }

    // Turns the step from last_ to `now` into changes. A line whose counter
    // moved by n changed n times, alternating from where it stood; a line
    // without a trusted counter changed once when it stands the other way.
    void TakeChanges(const TLineState& now, std::uint32_t watched)
    {
        const std::uint32_t tick = Ticks().GetTickCount();
        std::uint32_t status = (level_ & watched) | (now.status & ~watched);
        std::vector<TPortEvent> found;
        for (const TModemLine& l : kModemLines) {
            if (!(watched & l.status))
                continue;
            std::uint32_t n = 0;
            if (now.haveCounts && last_.haveCounts && (trusted_ & l.status))
                n = Moved(now.counts.*l.counter, last_.counts.*l.counter);
            else
                n = ((now.status ^ level_) & l.status) ? 1u : 0u;
            if (n == 0)
                continue;
            if (n & 1u)
                status ^= l.status;
            found.push_back({l.event, status, tick, n});
        }
        level_ = status & watched;
        lastStatus_.store(status);
        last_ = now;
        Publish(found);
    }

    // Hands changes to the reader; a flood that the reader does not take in
    // time is merged into runs of the same lines.
    void Publish(const std::vector<TPortEvent>& found)
    {
        if (found.empty())
            return;
        {
            std::lock_guard lock(pendingMu_);
            for (const TPortEvent& c : found) {
                if (pending_.size() >= kPendingMergeFrom && pending_.back().Events == c.Events &&
                    pending_.back().Changes <= 0xFFFFFFFFu - c.Changes) {
                    pending_.back().Changes += c.Changes;
                    pending_.back().Status = c.Status;
                    pending_.back().Tick = c.Tick;
                } else {
                    pending_.push_back(c);
                }
            }
        }
        sys_.RaiseEventFd(wakeFd_);
    }

    // Reads the lines and the counters until both tell the same story (a
    // change may fall between the two reads); a counter that still disagrees
    // after a few tries does not follow its line, and that line is judged by
    // its level from then on.
    bool ReadAgreeing(TLineState& now, std::uint32_t watched)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!Read(now))
                return false;
            if (Agrees(now, watched))
                return true;
        }
        for (const TModemLine& l : kModemLines)
            if (!CounterAgrees(l, now, watched))
                trusted_ &= ~l.status;
        return true;
    }

    // Breaks and line errors move the driver's counters (brk; frame, overrun,
    // parity, buf_overrun), and the output queue runs empty, without waking
    // any wait: both are read every kStatusPollMs while asked for.
    void RunStatusWatch(std::uint32_t mask)
    {
        serial_icounter_struct last{};
        const bool counts = (mask & (SerialEvent::Break | SerialEvent::Err)) &&
                            sys_.Ioctl(fd_, TIOCGICOUNT, &last) == 0;
        int lastOut = 0;
        const bool outQueue = (mask & SerialEvent::TxEmpty) && sys_.Ioctl(fd_, TIOCOUTQ, &lastOut) == 0;
        if (!counts && !outQueue)
            return; // the driver tells neither
        while (!stop_.load()) {
            pollfd stop = {stopFd_, POLLIN, 0};
            sys_.Poll(&stop, 1, kStatusPollMs);
            if (stop_.load())
                break;
            std::uint32_t ev = 0;
            serial_icounter_struct now{};
            if (counts && sys_.Ioctl(fd_, TIOCGICOUNT, &now) == 0) {
                if (now.brk != last.brk)
                    ev |= SerialEvent::Break;
                if (now.frame != last.frame || now.overrun != last.overrun || now.parity != last.parity ||
                    now.buf_overrun != last.buf_overrun)
                    ev |= SerialEvent::Err;
                last = now;
            }
            int out = 0;
            if (outQueue && sys_.Ioctl(fd_, TIOCOUTQ, &out) == 0) {
                if (lastOut > 0 && out == 0)
                    ev |= SerialEvent::TxEmpty; // the last character written has gone
                lastOut = out;
            }
            if (ev & mask) {
                int bits = 0;
                const std::uint32_t status =
                    sys_.Ioctl(fd_, TIOCMGET, &bits) == 0 ? StatusBits(bits) : lastStatus_.load();
                Publish({{ev & mask, status, Ticks().GetTickCount(), 1}});
            }
        }
    }

    void RunHelper(std::uint32_t mask, int lines)
    {
        std::uint32_t watched = 0;
        for (const TModemLine& l : kModemLines)
            if (mask & l.event)
                watched |= l.status;
        bool ok = Read(last_);
        level_ = last_.status & watched;
        lastStatus_.store(last_.status);
        trusted_ = last_.haveCounts ? watched : 0u;
        // A terminal without modem lines (a pseudo-terminal) has none to
        // watch; its characters still arrive.
        const bool noLines = !ok && NotSupported(errno);
        bool useModemWait = true;
        while (ok && !stop_.load()) {
            if (useModemWait) {
                if (sys_.ModemWait(fd_, lines) != 0 && errno != EINTR) {
                    if (!NotSupported(errno)) {
                        ok = false;
                        break;
                    }
                    useModemWait = false;
                }
            } else {
                pollfd stop = {stopFd_, POLLIN, 0};
                sys_.Poll(&stop, 1, kPollFallbackMs);
            }
            if (stop_.load())
                break;
            TLineState now;
            ok = ReadAgreeing(now, watched);
            if (!ok)
                break;
            // Lines are compared with the last reading before every new
            // wait, so a change made while no wait was running still counts.
            TakeChanges(now, watched);
        }
        if (!ok && !noLines && !stop_.load()) {
            broken_.store(true);
            sys_.RaiseEventFd(wakeFd_);
        }
        std::lock_guard lock(helperMu_);
        helperDone_ = true;
        helperDoneCv_.notify_all();
    }

    IPosixSerialSys& sys_;
    const int fd_;
    const std::atomic<std::uint32_t>& mask_;
    const int stopFd_;
    const int wakeFd_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> broken_{false};
    std::atomic<std::uint32_t> lastStatus_{0};
    std::mutex pendingMu_;
    std::vector<TPortEvent> pending_; // guarded by pendingMu_
    int lastInQue_ = 0;
    // The helper's own: the last reading, the watched lines' levels as the
    // counted changes left them, and the lines whose counters are believed.
    TLineState last_;
    std::uint32_t level_ = 0;
    std::uint32_t trusted_ = 0;
    bool started_ = false;
    std::thread statusWatch_;
    std::thread helper_;
    std::mutex helperMu_;
    std::condition_variable helperDoneCv_;
    bool helperDone_ = false;
};

class TPosixSerialDevice final : public ISerialDevice {
public:
    TPosixSerialDevice(IPosixSerialSys& sys, int fd, std::string path) : sys_(sys), fd_(fd), path_(std::move(path)) {}
    ~TPosixSerialDevice() override { sys_.Close(fd_); }

    bool SetCommState(const TDcb& dcb) override
    {
        if (dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > 4 || dcb.StopBits > 2 || dcb.BaudRate == 0 ||
            dcb.BaudRate > 0x7FFFFFFFu)
            return Fail(EINVAL);
        termios2 t{};
        if (sys_.Ioctl(fd_, TCGETS2, &t) != 0)
            return Fail(errno);
        t.c_iflag = IGNBRK;
        if (dcb.fOutX)
            t.c_iflag |= IXON;
        if (dcb.fInX)
            t.c_iflag |= IXOFF;
        if (dcb.fParity)
            t.c_iflag |= INPCK;
        t.c_oflag = 0;
        t.c_lflag = 0;
        t.c_cflag = CREAD | CLOCAL | HUPCL;
        static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        t.c_cflag |= kSizes[dcb.ByteSize - 5];
        if (dcb.StopBits != 0)
            t.c_cflag |= CSTOPB; // 1.5 stop bits where the UART can (5 data bits)
        static constexpr tcflag_t kParity[] = {0, PARENB | PARODD, PARENB, PARENB | PARODD | CMSPAR, PARENB | CMSPAR};
        t.c_cflag |= kParity[dcb.Parity];
        if (dcb.fOutxCtsFlow && dcb.fRtsControl == kRtsControlHandshake)
            t.c_cflag |= CRTSCTS;
        tcflag_t code = BOTHER;
        for (const TBaudCode& b : kBaudCodes)
            if (b.rate == dcb.BaudRate)
                code = b.code;
        t.c_cflag |= code;
        t.c_ispeed = t.c_ospeed = dcb.BaudRate;
        std::memset(t.c_cc, 0, sizeof t.c_cc);
        t.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
        t.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (sys_.Ioctl(fd_, TCSETS2, &t) != 0)
            return Fail(errno);
        // A terminal without modem lines (a pseudo-terminal) has no DTR to
        // set; that is no reason to refuse it.
        int dtr = TIOCM_DTR;
        if (sys_.Ioctl(fd_, dcb.fDtrControl == kDtrControlEnable ? TIOCMBIS : TIOCMBIC, &dtr) != 0)
            return NotSupported(errno) || Fail(errno);
        if (!(t.c_cflag & CRTSCTS)) {
            int rts = TIOCM_RTS;
            if (sys_.Ioctl(fd_, TIOCMBIC, &rts) != 0 && !NotSupported(errno))
                return Fail(errno);
        }
        return true;
    }

    // Reads are never made, so the timeouts are only kept.
    bool GetCommTimeouts(TCommTimeouts& timeouts) override
    {
        timeouts = timeouts_;
        return true;
    }
    bool SetCommTimeouts(const TCommTimeouts& timeouts) override
    {
        timeouts_ = timeouts;
        return true;
    }
    // The kernel's queues have fixed sizes.
    bool SetupComm(std::uint32_t, std::uint32_t) override { return true; }

    bool SetCommMask(std::uint32_t mask) override
    {
        mask_.store(mask);
        return true;
    }

    std::unique_ptr<ISerialEventWaiter> CreateEventWaiter() override
    {
        return std::make_unique<TPosixSerialWaiter>(sys_, fd_, mask_);
    }

    bool PurgeComm(std::uint32_t flags) override
    {
        bool ok = true;
        if (flags & PURGE_RXCLEAR_FLAG)
            ok = sys_.Flush(fd_, TCIFLUSH) == 0 && ok;
        if (flags & PURGE_TXCLEAR_FLAG)
            ok = sys_.Flush(fd_, TCOFLUSH) == 0 && ok;
        if (!ok)
            Fail(errno);
        return ok;
    }

    std::uint32_t ModemStatus() override
    {
        int bits = 0;
        if (sys_.Ioctl(fd_, TIOCMGET, &bits) != 0) {
            Fail(errno);
            return 0;
        }
        return StatusBits(bits);
    }

    std::int32_t InQueCount() override
    {
        int queued = 0;
        if (sys_.Ioctl(fd_, TIOCINQ, &queued) != 0) {
            Fail(errno);
            return 0;
        }
        return queued;
    }

    bool IsSerialLine() override
    {
        serial_struct info{};
        if (sys_.Ioctl(fd_, TIOCGSERIAL, &info) != 0 || info.type != PORT_UNKNOWN)
            return true; // a terminal that is not a UART port (USB modem, pty) or a UART
        // The kernel keeps ttyS placeholders with no UART behind them.
        const std::string real = sys_.RealPath(path_);
        const std::string base = real.substr(real.find_last_of('/') + 1);
        return base.rfind("ttyS", 0) != 0;
    }

    std::string LastErrorText() override { return ErrnoText(lastError_); }

private:
    bool Fail(int err)
    {
        lastError_ = err;
        return false;
    }

    IPosixSerialSys& sys_;
    const int fd_;
    const std::string path_;
    std::atomic<std::uint32_t> mask_{0};
    TCommTimeouts timeouts_;
    int lastError_ = 0;
};

} // namespace

std::string ErrnoText(int err)
{
    char buf[256];
    // The GNU strerror_r returns the text, which may not be in buf.
    return strerror_r(err, buf, sizeof buf);
}

TPosixSerialPorts::TPosixSerialPorts(IPosixSerialSys& sys, TSerialPortMap map, std::string sysfsTty)
    : sys_(sys)
    , map_(std::move(map))
    , sysfsTty_(std::move(sysfsTty))
{
}

namespace {

// "ttyS" followed by digits: a name the kernel keeps whether or not a UART
// is there.
bool FixedUartName(const std::string& name)
{
    return name.size() > 4 && name.compare(0, 4, "ttyS") == 0
           && name.find_first_not_of("0123456789", 4) == std::string::npos;
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool TPosixSerialPorts::Exists(const std::string& name)
{
    const std::string& path = map_.Path(TSerialPortMap::PortNumber(name));
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false; // missing, a dangling link, or not a device
    char resolved[PATH_MAX];
    for (const std::string& n : {BaseName(path), std::string(::realpath(path.c_str(), resolved) ? BaseName(resolved) : "")}) {
        if (!FixedUartName(n))
            continue;
        // A small file of the kernel's; read it without following a link.
        const int fd = ::open((sysfsTty_ + "/" + n + "/type").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        char buf[16] = {};
        const ssize_t got = ::read(fd, buf, sizeof buf - 1);
        ::close(fd);
        if (got <= 0 || std::strtol(buf, nullptr, 10) == 0)
            return false; // PORT_UNKNOWN: no UART behind the name
    }
    return true;
}

std::unique_ptr<ISerialDevice> TPosixSerialPorts::Open(const std::string& name)
{
    const std::string& path = map_.Path(TSerialPortMap::PortNumber(name));
    if (path.empty()) {
        lastError_ = ENOENT;
        return nullptr;
    }
    const int fd = sys_.Open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = errno;
        return nullptr;
    }
    termios2 t{};
    int err = 0;
    if (sys_.Flock(fd, LOCK_EX | LOCK_NB) != 0)
        err = errno == EWOULDBLOCK ? EBUSY : errno;
    else if (sys_.Ioctl(fd, TCGETS2, &t) != 0)
        err = errno; // not a terminal
    else if (sys_.Ioctl(fd, TIOCEXCL, nullptr) != 0)
        err = errno;
    if (err != 0) {
        sys_.Close(fd);
        lastError_ = err;
        return nullptr;
    }
    return std::make_unique<TPosixSerialDevice>(sys_, fd, path);
}

std::string TPosixSerialPorts::LastErrorText()
{
    std::string text = ErrnoText(lastError_);
    if (lastError_ == EACCES || lastError_ == EPERM)
        text += " On Linux, add your user to the group dialout and log in again.";
    return text;
}
