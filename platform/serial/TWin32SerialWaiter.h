#pragma once

// Windows only: the waiting of one port watcher on a Win32 serial device.

#include "platform/serial/SerialDevice.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The device calls the waiter makes; the system's by default, a fake's in
// the tests (which have no serial device under Wine).
struct TWin32CommCalls {
    BOOL(WINAPI* WaitCommEvent)(HANDLE, LPDWORD, LPOVERLAPPED) = ::WaitCommEvent;
    BOOL(WINAPI* GetOverlappedResult)(HANDLE, LPOVERLAPPED, LPDWORD, BOOL) = ::GetOverlappedResult;
    BOOL(WINAPI* GetCommModemStatus)(HANDLE, LPDWORD) = ::GetCommModemStatus;
    BOOL(WINAPI* CancelIoEx)(HANDLE, LPOVERLAPPED) = ::CancelIoEx;
};

// One watcher's waiting: the stop signal, the completion signal and the
// overlapped record of WaitCommEvent, with the mask it writes. After each
// completed wait it reads the modem lines at once (GetCommModemStatus) and
// reports them with the events and the tick, so the watcher can queue the
// change and start the next wait straight away. The thread that waits runs
// at a raised priority (RaiseWatcherPriority) from its first wait on.
class TWin32SerialWaiter final : public ISerialEventWaiter {
public:
    TWin32SerialWaiter(HANDLE device, TWin32CommCalls calls);
    ~TWin32SerialWaiter() override;

    void SignalStop() override;
    TWaitResult Wait(std::vector<TPortEvent>& changes) override;
    void Retire() override;

private:
    HANDLE device_;
    TWin32CommCalls calls_;
    HANDLE stop_ = nullptr;
    OVERLAPPED overlapped_;
    DWORD mask_ = 0;
    bool outstanding_ = false;
    bool raised_ = false; // the waiting thread's priority, at the first wait
};
