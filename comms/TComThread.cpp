/*
 * Watches an open port on its own thread and hands every change it takes to the user-interface
 * thread. Execute loops on the waiter and passes each batch to Capture, which queues it under
 * FLock and posts the hand-over channel only when no hand-over is already pending. ServeHandOver
 * then drains for one slice, posts again if entries remain, and reports a lost device once the
 * queue is empty. Drain splits merged runs back into single changes for DispatchEvents, and FAlive
 * lets a running dispatch notice that a callback closed the port and destroyed this object.
 */
#include "comms/TComThread.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace {

struct TMaskEntry {
    TEvent event;
    std::uint32_t bit;
};
// Maps each component event to its platform bit; EventMask ORs the bits of the events in the set,
// so an empty set gives mask 0.
constexpr TMaskEntry kMaskTable[] = {
    {evRxChar, SerialEvent::RxChar}, {evTxEmpty, SerialEvent::TxEmpty}, {evRxFlag, SerialEvent::RxFlag},
    {evRing, SerialEvent::Ring},     {evBreak, SerialEvent::Break},     {evCTS, SerialEvent::Cts},
    {evDSR, SerialEvent::Dsr},       {evError, SerialEvent::Err},       {evRLSD, SerialEvent::Rlsd},
};

constexpr std::uint32_t kPurgeOnExit = PURGE_RXABORT_FLAG | PURGE_RXCLEAR_FLAG; // 0x000A
constexpr auto kNoDeadline = std::chrono::steady_clock::time_point::max();

// Adds `more` changes to a run, or false when the count would wrap.
bool AddChanges(TPortEvent& run, std::uint32_t more)
{
    // The test subtracts instead of adding so that it cannot wrap itself: with Changes =
    // 0xFFFFFFFE and more = 2, max - Changes is 1, which is less than 2, so it returns false and
    // the caller keeps the change as a separate entry.
    if (more > std::numeric_limits<std::uint32_t>::max() - run.Changes)
        return false;
    run.Changes += more;
    return true;
}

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
    : FComPort(port)
    , FDevice(*port.Device())
    , FEventMask(EventMask(port.Events()))
    , FWaiter(FDevice.CreateEventWaiter())
    , FChannel(MakeChannel())
{
    // The mask is set before the thread starts, so its first wait already watches the chosen
    // events.
    FDevice.SetCommMask(FEventMask);
    FThread = std::thread([this] { Execute(); });
}

TComThread::~TComThread()
{
    SignalStop();
    // The watcher never waits for this thread, so it ends at once.
    FThread.join();
    // What was captured before the stop still counts, unless a callback is
    // closing the port from inside a dispatch: then nothing more is raised.
    if (FDispatching == 0) {
        ++FDispatching;
        Drain(kNoDeadline, FAlive);
        --FDispatching;
    }
    *FAlive = false;
    FWaiter.reset();
    FChannel.reset();
}

std::unique_ptr<IHandOverChannel> TComThread::MakeChannel()
{
    const THandOverChannelFactory& factory = HandOverChannelFactory();
    // Thrown from the member initialiser, so construction fails before any thread is started.
    if (!factory)
        throw std::logic_error("No way to the user-interface thread is installed for the port watcher");
    return factory([this] { ServeHandOver(); });
}

void TComThread::SignalStop()
{
    FWaiter->SignalStop();
}

bool TComThread::Ended() const
{
    std::lock_guard lock(FLock);
    return FEnded;
}

bool TComThread::WaitForEnd(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(FLock);
    // With a predicate, wait_for returns false only when the timeout passes with FEnded still
    // false; Execute sets FEnded and notifies under FLock.
    return FChanged.wait_for(lock, timeout, [this] { return FEnded; });
}

bool TComThread::Lost() const
{
    std::lock_guard lock(FLock);
    return FLost;
}

std::exception_ptr TComThread::FatalException() const
{
    std::lock_guard lock(FLock);
    return FFatal;
}

std::size_t TComThread::Queued() const
{
    std::lock_guard lock(FLock);
    return FQueue.size();
}

void TComThread::Execute()
{
    std::vector<TPortEvent> changes;
    int failures = 0;
    bool lost = false;
    for (;;) {
        changes.clear();
        const TWaitResult r = FWaiter->Wait(changes);
        if (r == TWaitResult::Stopped)
            break;
        if (r == TWaitResult::Broken) {
            Capture(changes); // what was taken before the device went
            lost = true;
            break;
        }
        if (r == TWaitResult::Failed) {
            // Counts failed waits in a row: 63 failures followed by one good wait reset the count
            // to 0, and the 64th failure in a row ends the loop as a lost device.
            if (++failures >= kMaxFailedWaits) {
                lost = true;
                break;
            }
            continue;
        }
        failures = 0;
        Capture(changes);
    }
    // The purge flags abort pending reads and clear the input queue before the waiter is retired.
    FDevice.PurgeComm(kPurgeOnExit);
    FWaiter->Retire();
    bool post = false;
    {
        std::lock_guard lock(FLock);
        FEnded = true;
        // A callback's exception takes precedence over a lost device. A post is made only if no
        // hand-over is pending, because a pending one will see FLost when it runs.
        if (lost && !FFatal) {
            FLost = true;
            post = !FPosted;
            FPosted = true;
        }
        FChanged.notify_all();
    }
    if (post)
        FChannel->Post();
}

void TComThread::Enqueue(std::deque<TPortEvent>& queue, const TPortEvent& change)
{
    if (change.Changes == 0)
        return;
    // Example: with 4096 entries queued and the last one a Cts change, a new Cts change is added
    // to its count and takes its Status and Tick, while a Dsr change is appended, up to 8192
    // entries.
    if (queue.size() >= kMergeFrom && queue.back().Events == change.Events) {
        TPortEvent& run = queue.back();
        if (AddChanges(run, change.Changes)) {
            run.Status = change.Status;
            run.Tick = change.Tick;
            return;
        }
    } else if (queue.size() >= kMaxQueued) {
        // Changes of different lines in turn: keep the bound, at the price
        // of folding them into one run.
        TPortEvent& run = queue.back();
        if (AddChanges(run, change.Changes)) {
            run.Events |= change.Events;
            run.Status = change.Status;
            run.Tick = change.Tick;
            return;
        }
    }
    // Also reached when AddChanges refuses, so a run whose count would wrap starts a new entry
    // even beyond the bound.
    queue.push_back(change);
}

void TComThread::Capture(const std::vector<TPortEvent>& changes)
{
    bool post = false;
    {
        std::lock_guard lock(FLock);
        // Once a callback has thrown, changes that are taken are dropped.
        if (FFatal)
            return;
        for (const TPortEvent& c : changes)
            Enqueue(FQueue, c);
        if (!FQueue.empty() && !FPosted) {
            FPosted = true;
            post = true;
        }
    }
    if (post)
        FChannel->Post();
}

void TComThread::ServeHandOver()
{
    {
        std::lock_guard lock(FLock);
        // Cleared before draining, so that captures made during the drain can post a new
        // hand-over.
        FPosted = false;
    }
    // A local copy keeps the flag readable even after a callback destroys this object.
    const std::shared_ptr<bool> alive = FAlive;
    ++FDispatching;
    Drain(std::chrono::steady_clock::now() + kSlice, alive);
    if (!*alive)
        return; // a callback closed the port: this object is gone
    --FDispatching;
    bool post = false;
    bool lost = false;
    {
        std::lock_guard lock(FLock);
        if (!FQueue.empty() && !FPosted && !FFatal) {
            FPosted = true;
            post = true;
        }
        // OnLost waits until every change taken before the loss has been dispatched, and it is
        // raised at most once.
        lost = FLost && FQueue.empty() && !FFatal && !FLostReported;
    }
    if (post)
        FChannel->Post(); // the rest after the window's own events
    if (lost) {
        FLostReported = true;
        FComPort.DoLost(); // may close the port, and so end this object
    }
}

bool TComThread::Drain(std::chrono::steady_clock::time_point deadline, const std::shared_ptr<bool>& alive)
{
    for (;;) {
        TPortEvent change;
        {
            std::lock_guard lock(FLock);
            if (FFatal || FQueue.empty())
                return true;
            TPortEvent& front = FQueue.front();
            change = front;
            if (front.Changes > 1) {
                // The earliest change of the run: the lines stood the other
                // way round after every odd number of changes back.
                const std::uint32_t lines = ModemLinesOf(front.Events);
                // Example: for a Dsr run with Changes = 3, (3-1)&1 is 0, so the first change gets
                // the run's Status; with Changes = 2 the lines of the run are flipped. Every
                // change split off a run carries the run's last Tick.
                change.Status = front.Status ^ (((front.Changes - 1u) & 1u) ? lines : 0u);
                change.Changes = 1;
                --front.Changes;
            } else {
                FQueue.pop_front();
            }
        }
        FComPort.SetEventMoment(change.Status, change.Tick);
        try {
            DispatchEvents(change.Events, *alive);
        } catch (...) {
            if (!*alive)
                return false;
            // A callback's exception ends the watcher, as a gone device does.
            {
                std::lock_guard lock(FLock);
                FFatal = std::current_exception();
                FQueue.clear();
            }
            FWaiter->SignalStop();
            return true;
        }
        if (!*alive)
            return false;
        // The deadline is checked only after a change has been dispatched, so every turn raises at
        // least one change.
        if (deadline != kNoDeadline && std::chrono::steady_clock::now() >= deadline)
            return true;
    }
}

void TComThread::DispatchEvents(std::uint32_t events, const bool& alive)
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
    // The fixed order raises RxChar first and Err last, whatever the order of the bits.
    for (const auto& entry : kOrder) {
        if (events & entry.bit)
            (port.*entry.raise)();
        // Checked after each raiser, so once a callback closes the port no further raiser of this
        // change runs.
        if (!alive)
            return;
    }
}
