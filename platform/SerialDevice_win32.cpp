/*
 * Implements the serial interfaces on Win32. SystemSerialPorts returns one process-wide factory
 * that opens COM ports for overlapped I/O. Each device wraps its handle, copies the portable DCB
 * and timeout structs into the Win32 ones, and keeps the error text of its last failed call. A
 * waiter runs an overlapped WaitCommEvent and blocks on the completion and on a manual-reset stop
 * event, so SignalStop from another thread ends Wait. Retire must finish any outstanding wait
 * before the record and mask go away.
 */
#include "platform/SerialDevice.h"
#include "platform/LastErrorText.h"
#include "platform/TickSource.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// One watcher's waiting: the stop signal, the completion signal and the
// overlapped record of WaitCommEvent, with the mask it writes.
class TWin32SerialWaiter final : public ISerialEventWaiter {
public:
    explicit TWin32SerialWaiter(HANDLE device) : device_(device)
    {
        // The stop event is manual-reset, so once it is set it stays set. A stop sent before Wait
        // starts is not lost, and every later Wait also ends as Stopped.
        stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ZeroMemory(&overlapped_, sizeof overlapped_);
        overlapped_.hEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    }

    ~TWin32SerialWaiter() override
    {
        Retire();
        if (stop_)
            CloseHandle(stop_);
    }

    void SignalStop() override
    {
        if (stop_)
            SetEvent(stop_);
    }

    TWaitResult Wait(std::vector<TPortEvent>& changes) override
    {
        // Either CreateEventA call may have failed, and Retire clears the completion event, so
        // Wait after Retire always reports Broken.
        if (!stop_ || !overlapped_.hEvent)
            return TWaitResult::Broken;
        // Cleared so that a wait that ends without writing a mask cannot report the previous one.
        mask_ = 0;
        if (WaitCommEvent(device_, &mask_, &overlapped_)) {
            outstanding_ = true; // completed at once; the event is signalled
        } else if (GetLastError() == ERROR_IO_PENDING) {
            outstanding_ = true;
        } else {
            // Refused outright: the record was not touched, and its event may
            // still be signalled from the last wait. Do not read it back.
            if (WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0)
                return TWaitResult::Stopped;
            return TWaitResult::Failed;
        }
        // The stop event comes first because WaitForMultipleObjects reports the lowest signalled
        // index, so a stop wins over a completion that arrives at the same time.
        const HANDLE handles[2] = {stop_, overlapped_.hEvent};
        const DWORD r = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (r == WAIT_OBJECT_0)
            return TWaitResult::Stopped; // the wait stays outstanding: Retire ends it
        // WAIT_FAILED, or any other result, counts as Broken.
        if (r != WAIT_OBJECT_0 + 1)
            return TWaitResult::Broken;
        DWORD unused = 0;
        // FALSE is passed because the completion event is already signalled.
        const BOOL ok = GetOverlappedResult(device_, &overlapped_, &unused, FALSE);
        outstanding_ = false;
        if (!ok)
            return TWaitResult::Failed;
        // The lines as they stand right now, before the watcher re-arms the
        // wait: the user-interface thread may see this change much later.
        DWORD status = 0;
        if (!GetCommModemStatus(device_, &status))
            status = 0;
        // The record carries the event mask, the line status and the tick count taken at
        // completion.
        changes.push_back({mask_, status, Ticks().GetTickCount(), 1});
        return TWaitResult::Events;
    }

    void Retire() override
    {
        if (outstanding_) {
            // Nothing may complete into mask_ or the record once they are gone.
            CancelIoEx(device_, &overlapped_);
            DWORD unused = 0;
            // The blocking GetOverlappedResult waits until the cancelled wait has really finished.
            GetOverlappedResult(device_, &overlapped_, &unused, TRUE);
            outstanding_ = false;
        }
        if (overlapped_.hEvent) {
            CloseHandle(overlapped_.hEvent);
            overlapped_.hEvent = nullptr;
        }
    }

private:
    HANDLE device_;
    HANDLE stop_ = nullptr;
    OVERLAPPED overlapped_;
    DWORD mask_ = 0;
    bool outstanding_ = false;
};

class TWin32SerialDevice final : public ISerialDevice {
public:
    explicit TWin32SerialDevice(HANDLE h) : h_(h) {}
    ~TWin32SerialDevice() override { CloseHandle(h_); }

    bool SetCommState(const TDcb& d) override
    {
        // The DCB starts zeroed, so fields that TDcb does not carry, such as the reserved ones,
        // are passed as zero. DCBlength comes from the caller.
        DCB dcb;
        ZeroMemory(&dcb, sizeof dcb);
        dcb.DCBlength = d.DCBlength;
        dcb.BaudRate = d.BaudRate;
        dcb.fBinary = d.fBinary;
        dcb.fParity = d.fParity;
        dcb.fOutxCtsFlow = d.fOutxCtsFlow;
        dcb.fOutxDsrFlow = d.fOutxDsrFlow;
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
        // When the call fails, t is left as it was.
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
        return std::make_unique<TWin32SerialWaiter>(h_);
    }

    bool PurgeComm(std::uint32_t flags) override { return Check(::PurgeComm(h_, flags)); }

    std::uint32_t ModemStatus() override
    {
        // Its result is ignored. A return of 0 means either the call failed or no line is raised.
        DWORD errors = 0;
        ::ClearCommError(h_, &errors, nullptr);
        DWORD status = 0;
        if (!::GetCommModemStatus(h_, &status))
            return 0;
        return status;
    }

    std::int32_t InQueCount() override
    {
        DWORD errors = 0;
        COMSTAT stat;
        ZeroMemory(&stat, sizeof stat);
        ::ClearCommError(h_, &errors, &stat);
        // If ClearCommError fails, stat stays zeroed and the count reads 0.
        return static_cast<std::int32_t>(stat.cbInQue);
    }

    bool IsSerialLine() override { return GetFileType(h_) == FILE_TYPE_CHAR; }

    std::string LastErrorText() override { return lastError_; }

private:
    // The error text is taken right after the failed call, on its thread.
    bool Check(BOOL ok)
    {
        // A successful call does not clear lastError_, so it keeps the text of the most recent
        // failure.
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
        // Share mode 0 opens the port exclusively, so a port already open elsewhere fails with the
        // system's error text.
        const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OVERLAPPED, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            lastError_ = ::LastErrorText();
            return nullptr;
        }
        return std::make_unique<TWin32SerialDevice>(h);
    }

    std::string LastErrorText() override { return lastError_; }

private:
    std::string lastError_;
};

} // namespace

ISerialPorts& SystemSerialPorts()
{
    // A function-local static gives one factory per process, and every caller shares its
    // lastError_.
    static TWin32SerialPorts ports;
    return ports;
}
