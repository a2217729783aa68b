/*
 * Implements the serial layer on the Win32 comm calls. TWin32SerialPorts opens a COM name as an
 * overlapped handle with no sharing and wraps it in a TWin32SerialDevice. The device owns the
 * handle and translates TDcb and TCommTimeouts field by field into DCB and COMMTIMEOUTS. A failed
 * call records the system's error text in the object it failed on, for LastErrorText. Waiting for
 * events is left to TWin32SerialWaiter, created on the same handle, and one TWin32SerialPorts
 * serves the whole process.
 */
#include "platform/serial/SerialDevice.h"
#include "platform/LastErrorText.h"
#include "platform/serial/TWin32SerialWaiter.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// Owns one comm handle opened for overlapped I/O; the destructor closes it.
class TWin32SerialDevice final : public ISerialDevice {
public:
    explicit TWin32SerialDevice(HANDLE h)
        : h_(h)
    {
    }
    ~TWin32SerialDevice() override { CloseHandle(h_); }

    bool SetCommState(const TDcb& d) override
    {
        DCB dcb;
        // Zeroing first leaves every DCB field not copied below, such as the reserved ones, at 0.
        ZeroMemory(&dcb, sizeof dcb);
        // DCBlength comes from TDcb, which defaults to 28, the size of the Win32 DCB.
        dcb.DCBlength = d.DCBlength;
        dcb.BaudRate = d.BaudRate;
        dcb.fBinary = d.fBinary;
        dcb.fParity = d.fParity;
        dcb.fOutxCtsFlow = d.fOutxCtsFlow;
        dcb.fOutxDsrFlow = d.fOutxDsrFlow;
        // fDtrControl and fRtsControl are two-bit fields in DCB, so values 0 to 3 such as
        // kRtsControlHandshake fit as they are.
        dcb.fDtrControl = d.fDtrControl;
        dcb.fDsrSensitivity = d.fDsrSensitivity;
        dcb.fTXContinueOnXoff = d.fTXContinueOnXoff;
        dcb.fOutX = d.fOutX;
        dcb.fInX = d.fInX;
        dcb.fErrorChar = d.fErrorChar;
        dcb.fNull = d.fNull;
        dcb.fRtsControl = d.fRtsControl;
        dcb.fAbortOnError = d.fAbortOnError;
        dcb.XonLim = d.XonLim;
        dcb.XoffLim = d.XoffLim;
        dcb.ByteSize = d.ByteSize;
        dcb.Parity = d.Parity;
        dcb.StopBits = d.StopBits;
        dcb.XonChar = d.XonChar;
        dcb.XoffChar = d.XoffChar;
        dcb.ErrorChar = d.ErrorChar;
        dcb.EofChar = d.EofChar;
        dcb.EvtChar = d.EvtChar;
        return Check(::SetCommState(h_, &dcb));
    }

    bool GetCommTimeouts(TCommTimeouts& t) override
    {
        COMMTIMEOUTS c;
        // On failure `t` is left untouched.
        if (!Check(::GetCommTimeouts(h_, &c)))
            return false;
        t.ReadIntervalTimeout = c.ReadIntervalTimeout;
        t.ReadTotalTimeoutMultiplier = c.ReadTotalTimeoutMultiplier;
        t.ReadTotalTimeoutConstant = c.ReadTotalTimeoutConstant;
        t.WriteTotalTimeoutMultiplier = c.WriteTotalTimeoutMultiplier;
        t.WriteTotalTimeoutConstant = c.WriteTotalTimeoutConstant;
        return true;
    }

    bool SetCommTimeouts(const TCommTimeouts& t) override
    {
        // Every field of COMMTIMEOUTS is set below, so nothing needs zeroing here.
        COMMTIMEOUTS c;
        c.ReadIntervalTimeout = t.ReadIntervalTimeout;
        c.ReadTotalTimeoutMultiplier = t.ReadTotalTimeoutMultiplier;
        c.ReadTotalTimeoutConstant = t.ReadTotalTimeoutConstant;
        c.WriteTotalTimeoutMultiplier = t.WriteTotalTimeoutMultiplier;
        c.WriteTotalTimeoutConstant = t.WriteTotalTimeoutConstant;
        return Check(::SetCommTimeouts(h_, &c));
    }

    bool SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) override
    {
        return Check(::SetupComm(h_, inQueue, outQueue));
    }

    bool SetCommMask(std::uint32_t mask) override { return Check(::SetCommMask(h_, mask)); }

    std::unique_ptr<ISerialEventWaiter> CreateEventWaiter() override
    {
        // The waiter gets the same handle together with the real Win32 comm calls.
        return std::make_unique<TWin32SerialWaiter>(h_, TWin32CommCalls{});
    }

    bool PurgeComm(std::uint32_t flags) override { return Check(::PurgeComm(h_, flags)); }

    std::uint32_t ModemStatus() override
    {
        // The result of ClearCommError is not checked: the lines are read even when clearing
        // fails.
        DWORD errors = 0;
        ::ClearCommError(h_, &errors, nullptr);
        DWORD status = 0;
        // A failure gives 0, the same as all lines low, and is not recorded for LastErrorText.
        if (!::GetCommModemStatus(h_, &status))
            return 0;
        return status;
    }

    std::int32_t InQueCount() override
    {
        DWORD errors = 0;
        COMSTAT stat;
        // Zeroed so that a failed ClearCommError leaves cbInQue at 0, the answer for a count that
        // cannot be read.
        ZeroMemory(&stat, sizeof stat);
        ::ClearCommError(h_, &errors, &stat);
        return static_cast<std::int32_t>(stat.cbInQue);
    }

    // A COM port is a character device; a disk file or a pipe opened under the name is not.
    bool IsSerialLine() override { return GetFileType(h_) == FILE_TYPE_CHAR; }

    std::string LastErrorText() override { return lastError_; }

private:
    // The error text is taken right after the failed call, on its thread.
    bool Check(BOOL ok)
    {
        // A successful call leaves the previous error text in place.
        if (!ok)
            lastError_ = ::LastErrorText();
        return ok != FALSE;
    }

    HANDLE h_;
    std::string lastError_;
};

class TWin32SerialPorts final : public ISerialPorts {
public:
    std::unique_ptr<ISerialDevice> Open(const std::string& name) override
    {
        // COM10 and above are reachable only through the device namespace.
        const bool twoDigits = name.size() > 4;
        const std::string path = twoDigits ? "\\\\.\\" + name : name;
        // Share mode 0 makes the open exclusive, so opening a port already held fails.
        // FILE_FLAG_OVERLAPPED lets the waiter issue asynchronous waits on the handle.
        const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OVERLAPPED, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // The error is kept by the ports object, since no device exists yet to hold it.
            lastError_ = ::LastErrorText();
            return nullptr;
        }
        return std::make_unique<TWin32SerialDevice>(h);
    }

    std::string LastErrorText() override { return lastError_; }

    // The system knows the name as a device, without anyone opening it.
    bool Exists(const std::string& name) override
    {
        // QueryDosDeviceA looks the name up among the system's device names without opening the
        // port, so its DTR and RTS lines are left alone.
        char target[1024];
        return QueryDosDeviceA(name.c_str(), target, sizeof target) != 0;
    }

    // The device the name is a link to ("\\Device\\Serial0"): the first of
    // the targets the system gives.
    std::string DevicePath(const std::string& name) override
    {
        char target[1024];
        if (QueryDosDeviceA(name.c_str(), target, sizeof target) == 0)
            return {};
        // The buffer holds a list of null-terminated targets, so the string stops at the first
        // one. The final terminator keeps the string inside the buffer even when the list fills
        // it.
        target[sizeof target - 1] = '\0';
        return target;
    }

private:
    std::string lastError_;
};

} // namespace

ISerialPorts& SystemSerialPorts()
{
    // One instance for the process, built on first use.
    static TWin32SerialPorts ports;
    return ports;
}
