#include "comms/TComThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>

namespace {
const QEvent::Type kHandOverEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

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

// Lives on the user-interface thread and runs the hand-overs posted to it.
class TComThread::TReceiver final : public QObject {
public:
    explicit TReceiver(TComThread* owner) : owner_(owner) {}
    void Detach() { owner_ = nullptr; }

    bool event(QEvent* e) override
    {
        if (e->type() != kHandOverEvent)
            return QObject::event(e);
        if (owner_)
            owner_->ServeHandOver();
        return true;
    }

private:
    TComThread* owner_;
};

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
      FReceiver(std::make_unique<TReceiver>(this))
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
    auto* receiver = static_cast<TReceiver*>(FReceiver.release());
    receiver->Detach();
    if (insideOwnDispatch)
        receiver->deleteLater(); // we are inside its event handler
    else
        delete receiver;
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
    QCoreApplication::postEvent(FReceiver.get(), new QEvent(kHandOverEvent));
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
