#include "comms/TComThread.h"

#include <stdexcept>
#include <utility>

namespace {

struct TMaskEntry {
    TEvent event;
    std::uint32_t bit;
};
constexpr TMaskEntry kMaskTable[] = {
    {evRxChar, SerialEvent::RxChar}, {evTxEmpty, SerialEvent::TxEmpty}, {evRxFlag, SerialEvent::RxFlag},
    {evRing, SerialEvent::Ring},     {evBreak, SerialEvent::Break},     {evCTS, SerialEvent::Cts},
    {evDSR, SerialEvent::Dsr},       {evError, SerialEvent::Err},       {evRLSD, SerialEvent::Rlsd},
};

constexpr std::uint32_t kPurgeOnExit = PURGE_RXABORT_FLAG | PURGE_RXCLEAR_FLAG; // 0x000A
} // namespace

std::uint32_t TComThread::EventMask(TEvents events)
{
    std::uint32_t mask = 0;
    for (const TMaskEntry& e : kMaskTable)
        if (events.Contains(e.event))
            mask |= e.bit;
    return mask;
}

TComThread::TComThread(TComPort& port)
    : FComPort(port),
      FDevice(*port.Device()),
      FEventMask(EventMask(port.Events())),
      FWaiter(FDevice.CreateEventWaiter()),
      FChannel(MakeChannel())
{
    FDevice.SetCommMask(FEventMask);
    FThread = std::thread([this] { Execute(); });
}

TComThread::~TComThread()
{
    SignalStop();
    std::unique_lock lock(FLock);
    const bool insideOwnDispatch = FDestroyedFlag != nullptr;
    if (insideOwnDispatch) {
        // A callback of the running dispatch is closing the port: let the
        // watcher go on (it sees the stop at once) and tell the dispatch not
        // to touch this object any more.
        *FDestroyedFlag = true;
        FState = THandOver::Idle;
        FChanged.notify_all();
    }
    const bool stillHere = false;
    while (!FEnded) {
        if (FState == THandOver::Posted)
            RunDispatch(lock, stillHere);
        else
            FChanged.wait(lock);
    }
    lock.unlock();
    FThread.join();
    FWaiter.reset();
    FChannel.reset();
}

std::unique_ptr<IHandOverChannel> TComThread::MakeChannel()
{
    const THandOverChannelFactory& factory = HandOverChannelFactory();
    if (!factory)
        throw std::logic_error("No way to the user-interface thread is installed for the port watcher");
    return factory([this] { ServeHandOver(); });
}

void TComThread::SignalStop() { FWaiter->SignalStop(); }

bool TComThread::Ended() const
{
    std::lock_guard lock(FLock);
    return FEnded;
}

bool TComThread::WaitForEnd(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, timeout, [this] { return FEnded; });
}

std::exception_ptr TComThread::FatalException() const
{
    std::lock_guard lock(FLock);
    return FFatal;
}

void TComThread::Execute()
{
    std::exception_ptr fatal;
    try {
        int failures = 0;
        for (;;) {
            std::uint32_t events = 0;
            const TWaitResult r = FWaiter->Wait(events);
            if (r == TWaitResult::Stopped || r == TWaitResult::Broken)
                break;
            if (r == TWaitResult::Failed) {
                if (++failures >= kMaxFailedWaits)
                    break;
                continue;
            }
            failures = 0;
            HandOver(events);
        }
    } catch (...) {
        fatal = std::current_exception();
    }
    FDevice.PurgeComm(kPurgeOnExit);
    FWaiter->Retire();
    std::lock_guard lock(FLock);
    FFatal = fatal;
    FEnded = true;
    FChanged.notify_all();
}

void TComThread::HandOver(std::uint32_t events)
{
    {
        std::lock_guard lock(FLock);
        FMask = events;
        FState = THandOver::Posted;
    }
    // Close may already be waiting for the watcher's end: it serves the
    // hand-over itself, so it must hear of it.
    FChanged.notify_all();
    FChannel->Post();
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [this] { return FState == THandOver::Idle; });
    if (std::exception_ptr e = std::exchange(FHandOverError, nullptr))
        std::rethrow_exception(e);
}

void TComThread::ServeHandOver()
{
    std::unique_lock lock(FLock);
    if (FState != THandOver::Posted)
        return; // already served while Close waited for the watcher
    bool destroyed = false;
    FDestroyedFlag = &destroyed;
    RunDispatch(lock, destroyed);
    if (!destroyed)
        FDestroyedFlag = nullptr;
}

void TComThread::RunDispatch(std::unique_lock<std::mutex>& lock, const bool& destroyed)
{
    FState = THandOver::Running;
    const std::uint32_t events = FMask;
    lock.unlock();
    std::exception_ptr error;
    try {
        DispatchEvents(events, destroyed);
    } catch (...) {
        error = std::current_exception();
    }
    if (destroyed)
        return; // this object is gone
    lock.lock();
    FHandOverError = error;
    FState = THandOver::Idle;
    FChanged.notify_all();
}

void TComThread::DispatchEvents(std::uint32_t events, const bool& destroyed)
{
    using Raiser = void (TComPort::*)();
    static constexpr struct {
        std::uint32_t bit;
        Raiser raise;
    } kOrder[] = {
        {SerialEvent::RxChar, &TComPort::DoRxChar}, {SerialEvent::TxEmpty, &TComPort::DoTxEmpty},
        {SerialEvent::Break, &TComPort::DoBreak},   {SerialEvent::Ring, &TComPort::DoRing},
        {SerialEvent::Cts, &TComPort::DoCTS},       {SerialEvent::Dsr, &TComPort::DoDSR},
        {SerialEvent::RxFlag, &TComPort::DoRxFlag}, {SerialEvent::Rlsd, &TComPort::DoRLSD},
        {SerialEvent::Err, &TComPort::DoError},
    };
    TComPort& port = FComPort;
    for (const auto& entry : kOrder) {
        if (events & entry.bit)
            (port.*entry.raise)();
        if (destroyed)
            return;
    }
}
