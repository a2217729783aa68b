#pragma once

#include "platform/serial/SerialDevice.h"
#include "platform/serial/TSerialPortMap.h"

#include <pthread.h>
#include <string>

struct pollfd;

// The system calls the POSIX serial backend makes, so that tests can hand
// it a fake. Failing calls return -1 and leave the reason in errno.
class IPosixSerialSys {
public:
    virtual ~IPosixSerialSys() = default;
    virtual int Open(const char* path, int flags) = 0;
    virtual int Close(int fd) = 0;
    // TCGETS2, TCSETS2, TIOCMGET, TIOCMBIS, TIOCMBIC, TIOCGICOUNT, TIOCINQ,
    // TIOCOUTQ, TIOCEXCL, TIOCGSERIAL.
    virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
    // TIOCMIWAIT: blocks until one of the modem lines changes.
    virtual int ModemWait(int fd, int lines) = 0;
    // TCFLSH with TCIFLUSH / TCOFLUSH.
    virtual int Flush(int fd, int queue) = 0;
    virtual int Flock(int fd, int operation) = 0;
    virtual int Poll(pollfd* fds, unsigned count, int timeoutMs) = 0;
    // An event counter to poll on (eventfd), its raising and its reset.
    virtual int MakeEventFd() = 0;
    virtual void RaiseEventFd(int fd) = 0;
    virtual void ResetEventFd(int fd) = 0;
    // Makes a ModemWait blocked on that thread return with EINTR. May be
    // lost when the thread is not blocked yet; callers repeat it.
    virtual void Interrupt(pthread_t thread) = 0;
    // The path with every link resolved; the path itself when that fails.
    virtual std::string RealPath(const std::string& path) = 0;
};

// The machine's system calls.
IPosixSerialSys& RealPosixSerialSys();

// Serial ports on a POSIX system: "COMn" is the device file of the map.
// Opening: O_RDWR | O_NOCTTY | O_NONBLOCK, an exclusive flock (fails with
// EBUSY when another program holds the port), the terminal check and
// TIOCEXCL. Modem-line changes are waited for with TIOCMIWAIT on a helper
// thread; drivers without it (cp210x and some other USB adapters) are read
// with TIOCMGET every millisecond instead. Where the driver keeps transition
// counters (TIOCGICOUNT) they are read at every wake, so that no change is
// missed however short. Breaks and line errors (the counters brk, frame,
// overrun, parity, buf_overrun) and the output queue running empty (TIOCOUTQ
// reaching 0) are read every 10 ms while asked for. The event character
// (evRxFlag) has no equivalent: it cannot be seen without reading the data.
class TPosixSerialPorts final : public ISerialPorts {
public:
    // sysfsTty: the kernel's folder of terminals, which tells whether a
    // fixed UART name (ttyS*) has a UART behind it.
    TPosixSerialPorts(IPosixSerialSys& sys, TSerialPortMap map, std::string sysfsTty = "/sys/class/tty");

    std::unique_ptr<ISerialDevice> Open(const std::string& name) override;
    // The port's path resolves to a character device; for ttyS* names the
    // kernel must also report a UART (its sysfs "type" is not 0).
    bool Exists(const std::string& name) override;
    std::string LastErrorText() override;

    const TSerialPortMap& Map() const { return map_; }

private:
    IPosixSerialSys& sys_;
    TSerialPortMap map_;
    std::string sysfsTty_;
    int lastError_ = 0;
};

// The system's text for an error number.
std::string ErrnoText(int err);
