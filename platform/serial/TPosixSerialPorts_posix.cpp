/*
 * Implements the POSIX serial port set and the device it opens. Open maps a "COMn" name to a
 * device path, opens it without blocking, locks it with flock and TIOCEXCL, and hands the
 * descriptor to a TPosixSerialDevice, which owns it from then on. The device turns a TDcb into
 * termios2 settings, flushes queues, reads modem lines and queued input, and leaves event waiting
 * to a waiter built on its mask and settle-time atomics. Failures are kept as errno values and
 * turned into text by ErrnoText.
 */
#include "platform/serial/TPosixSerialPorts.h"

#include "platform/serial/PosixModemLines.h"
#include "platform/serial/TPosixSerialWaiter.h"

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
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

struct TBaudCode {
    std::uint32_t rate;
    tcflag_t code;
};
// Rates with their own speed code; any other rate goes through BOTHER with the exact number in
// c_ispeed and c_ospeed.
constexpr TBaudCode kBaudCodes[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Closes its descriptor on destruction, so it must outlive every waiter it creates; those waiters
// also hold references to mask_ and settleMs_.
class TPosixSerialDevice final : public ISerialDevice {
public:
    TPosixSerialDevice(IPosixSerialSys& sys, int fd, std::string path)
        : sys_(sys)
        , fd_(fd)
        , path_(std::move(path))
    {
    }
    ~TPosixSerialDevice() override { sys_.Close(fd_); }

    bool SetCommState(const TDcb& dcb) override
    {
        // These bounds keep the table lookups below in range: ByteSize 5..8 indexes kSizes, and
        // Parity 0..4 indexes kParity.
        if (dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > 4 || dcb.StopBits > 2 || dcb.BaudRate == 0 ||
            dcb.BaudRate > 0x7FFFFFFFu)
            return Fail(EINVAL);
        // Reads the current settings first, so fields not assigned below keep the kernel's values.
        termios2 t{};
        if (sys_.Ioctl(fd_, TCGETS2, &t) != 0)
            return Fail(errno);
        // The flag words are replaced, not merged, which leaves a raw line with no echo, no
        // canonical input and no output processing.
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
        // For example, ByteSize 7 selects kSizes[2], which is CS7.
        t.c_cflag |= kSizes[dcb.ByteSize - 5];
        if (dcb.StopBits != 0)
            t.c_cflag |= CSTOPB; // 1.5 stop bits where the UART can (5 data bits)
        // Indexed by Parity: 0 none, 1 odd, 2 even, 3 adds CMSPAR with PARODD (mark), 4 adds
        // CMSPAR alone (space).
        static constexpr tcflag_t kParity[] = {0, PARENB | PARODD, PARENB, PARENB | PARODD | CMSPAR, PARENB | CMSPAR};
        t.c_cflag |= kParity[dcb.Parity];
        // Hardware flow control is set only when CTS output flow and RTS handshaking are both
        // asked for.
        if (dcb.fOutxCtsFlow && dcb.fRtsControl == kRtsControlHandshake)
            t.c_cflag |= CRTSCTS;
        // For example, 9600 finds B9600, while 250000 is not in the table and keeps BOTHER.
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
        // Raises DTR when enabled and drops it otherwise; an unsupported request counts as
        // success, and any other failure is recorded and returns false.
        if (sys_.Ioctl(fd_, dcb.fDtrControl == kDtrControlEnable ? TIOCMBIS : TIOCMBIC, &dtr) != 0)
            return NotSupported(errno) || Fail(errno);
        // With CRTSCTS the driver drives RTS itself; without it RTS is dropped.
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

    void SetSettleTime(std::uint32_t ms) override { settleMs_.store(ms); }

    std::unique_ptr<ISerialEventWaiter> CreateEventWaiter() override
    {
        // The waiter gets references rather than copies, so a mask or settle time set later is
        // seen when its waiting starts.
        return MakePosixSerialWaiter(sys_, fd_, mask_, settleMs_);
    }

    bool PurgeComm(std::uint32_t flags) override
    {
        bool ok = true;
        // Tries both queues even when the first flush fails; ok stays false once either fails.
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
        // A failure returns 0, which looks like all lines low; only LastErrorText tells the two
        // apart.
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
        // A failing TIOCGSERIAL also counts as a serial line.
        if (sys_.Ioctl(fd_, TIOCGSERIAL, &info) != 0 || info.type != PORT_UNKNOWN)
            return true; // a terminal that is not a UART port (USB modem, pty) or a UART
        // The kernel keeps ttyS placeholders with no UART behind them.
        const std::string real = sys_.RealPath(path_);
        // For example, "/dev/ttyS3" gives "ttyS3"; with no slash, npos + 1 wraps to 0 and the
        // whole string is kept.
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
    std::atomic<std::uint32_t> settleMs_{0};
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
    // For example, "ttyS12" matches, while "ttyS" (no digits) and "ttyS1a" do not.
    return name.size() > 4 && name.compare(0, 4, "ttyS") == 0 &&
           name.find_first_not_of("0123456789", 4) == std::string::npos;
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool TPosixSerialPorts::Exists(const std::string& name)
{
    // An unknown name gives an empty path, which counts as absent.
    const std::string& path = map_.Path(TSerialPortMap::PortNumber(name));
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false; // missing, a dangling link, or not a device
    char resolved[PATH_MAX];
    // Checks the link's own name and its resolved target, so either one naming a ttyS placeholder
    // fails. When realpath fails the second name is empty and gets skipped.
    for (const std::string& n :
         {BaseName(path), std::string(::realpath(path.c_str(), resolved) ? BaseName(resolved) : "")}) {
        if (!FixedUartName(n))
            continue;
        // A small file of the kernel's; read it without following a link.
        const int fd = ::open((sysfsTty_ + "/" + n + "/type").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        // A missing sysfs entry for a ttyS name counts as no port.
        if (fd < 0)
            return false;
        char buf[16] = {};
        const ssize_t got = ::read(fd, buf, sizeof buf - 1);
        ::close(fd);
        // For example, "0\n" parses to 0 and fails; "4\n" passes.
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
    // O_NONBLOCK keeps the open from waiting on modem lines.
    const int fd = sys_.Open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = errno;
        return nullptr;
    }
    termios2 t{};
    int err = 0;
    // A lock held elsewhere reports EWOULDBLOCK, which is turned into EBUSY so callers see a busy
    // port.
    if (sys_.Flock(fd, LOCK_EX | LOCK_NB) != 0)
        err = errno == EWOULDBLOCK ? EBUSY : errno;
    else if (sys_.Ioctl(fd, TCGETS2, &t) != 0 || sys_.Ioctl(fd, TIOCEXCL, nullptr) != 0)
        err = errno; // not a terminal, or not to be had exclusively
    if (err != 0) {
        // The descriptor is closed on every failure here, because ownership passes to the device
        // only on success.
        sys_.Close(fd);
        lastError_ = err;
        return nullptr;
    }
    return std::make_unique<TPosixSerialDevice>(sys_, fd, path);
}

std::string TPosixSerialPorts::DevicePath(const std::string& name)
{
    return map_.Path(TSerialPortMap::PortNumber(name));
}

std::string TPosixSerialPorts::LastErrorText()
{
    std::string text = ErrnoText(lastError_);
    // Permission errors get a hint about the group that usually owns serial devices.
    if (lastError_ == EACCES || lastError_ == EPERM)
        text += " On Linux, add your user to the group dialout and log in again.";
    return text;
}
