#include "platform/serial/TWin32SerialWaiter.h"

#include "platform/serial/WatcherPriority.h"

#include "platform/time/TickSource.h"

TWin32SerialWaiter::TWin32SerialWaiter(HANDLE device, TWin32CommCalls calls)
    : device_(device)
    , calls_(calls)
{
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ZeroMemory(&overlapped_, sizeof overlapped_);
    overlapped_.hEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
}

TWin32SerialWaiter::~TWin32SerialWaiter()
{
    Retire();
    if (stop_)
        CloseHandle(stop_);
}

void TWin32SerialWaiter::SignalStop()
{
    if (stop_)
        SetEvent(stop_);
}

TWaitResult TWin32SerialWaiter::Wait(std::vector<TPortEvent>& changes)
{
    if (!stop_ || !overlapped_.hEvent)
        return TWaitResult::Broken;
    if (!raised_) {
        raised_ = true;
        RaiseWatcherPriority();
    }
    mask_ = 0;
    if (calls_.WaitCommEvent(device_, &mask_, &overlapped_)) {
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
    const HANDLE handles[2] = {stop_, overlapped_.hEvent};
    const DWORD r = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (r == WAIT_OBJECT_0)
        return TWaitResult::Stopped; // the wait stays outstanding: Retire ends it
    if (r != WAIT_OBJECT_0 + 1)
        return TWaitResult::Broken;
    DWORD unused = 0;
    const BOOL ok = calls_.GetOverlappedResult(device_, &overlapped_, &unused, FALSE);
    outstanding_ = false;
    if (!ok)
        return TWaitResult::Failed;
    // The lines as they stand right now, before the watcher re-arms the
    // wait: the user-interface thread may see this change much later.
    DWORD status = 0;
    if (!calls_.GetCommModemStatus(device_, &status))
        status = 0;
    changes.push_back({mask_, status, Ticks().GetTickCount(), 1});
    return TWaitResult::Events;
}

void TWin32SerialWaiter::Retire()
{
    if (outstanding_) {
        // Nothing may complete into mask_ or the record once they are gone.
        calls_.CancelIoEx(device_, &overlapped_);
        DWORD unused = 0;
        calls_.GetOverlappedResult(device_, &overlapped_, &unused, TRUE);
        outstanding_ = false;
    }
    if (overlapped_.hEvent) {
        CloseHandle(overlapped_.hEvent);
        overlapped_.hEvent = nullptr;
    }
}
