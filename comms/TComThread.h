#pragma once

#include "comms/HandOverChannel.h"
#include "comms/TComPort.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

// The watcher of an open port. Its thread waits, without time limit, for the
// port's events or its stop signal; every change it takes goes into a queue
// with the modem lines and the tick of its moment, and the thread goes
// straight back to waiting: it never waits for the user-interface thread.
// That thread drains the queue in order, as soon as it can, and raises the
// port's callbacks for each change (TComPort::EventModemStatus and EventTick
// tell a callback which change it is seeing). Made by TComPort::Open and
// destroyed by TComPort::Close, both on the user-interface thread, which is
// reached through the installed hand-over channel (the Qt event loop in the
// program).
class TComThread {
public:
    // A device whose waits keep failing this many times in a row is taken
    // as gone: the watcher ends.
    static constexpr int kMaxFailedWaits = 64;
    // Up to this many changes wait in the queue one by one, each with its
    // own tick. Beyond it (the user-interface thread is far behind, or the
    // line chatters) a change of the same lines as the last queued one is
    // merged into it as a run, so that the count stays exact and the memory
    // bounded.
    static constexpr std::size_t kMergeFrom = 4096;
    // The hard bound: beyond it any change is merged into the last one.
    static constexpr std::size_t kMaxQueued = 8192;
    // One turn of the user-interface thread dispatches for at most this long
    // before it lets the window breathe and comes back.
    static constexpr std::chrono::milliseconds kSlice{8};

    // Sets the port's event mask from its Events and starts waiting.
    explicit TComThread(TComPort& port);
    // Raises the stop signal, waits for the thread's end and then raises the
    // callbacks of the changes still queued, so none is lost and none comes
    // after.
    ~TComThread();
    TComThread(const TComThread&) = delete;
    TComThread& operator=(const TComThread&) = delete;

    void SignalStop();

    // The platform event bits for a set of events.
    static std::uint32_t EventMask(TEvents events);
    std::uint32_t Mask() const { return FEventMask; }

    // True once the thread has left its loop (stopped, device failing, or a
    // callback's exception) and cleaned up.
    bool Ended() const;
    // True when it left because the device failed for good; the port's
    // OnLost follows on the user-interface thread once the changes taken
    // before have been dispatched.
    bool Lost() const;
    // Blocks until Ended(); false after the timeout.
    bool WaitForEnd(std::chrono::milliseconds timeout) const;
    // The exception of a callback that ended the watcher, if any.
    std::exception_ptr FatalException() const;
    // Entries waiting in the queue (a run counts once).
    std::size_t Queued() const;

    // Adds changes to the queue as the watcher does, merging a flood. For the
    // queue's own tests; `queue` is taken in order.
    static void Enqueue(std::deque<TPortEvent>& queue, const TPortEvent& change);

private:
    std::unique_ptr<IHandOverChannel> MakeChannel();

    void Execute();
    void Capture(const std::vector<TPortEvent>& changes); // watcher thread
    void ServeHandOver();                                 // user-interface thread
    // Dispatches queued changes until the queue is empty or `deadline` has
    // passed (never when `deadline` is max()); false when the watcher object
    // was destroyed meanwhile.
    bool Drain(std::chrono::steady_clock::time_point deadline, const std::shared_ptr<bool>& alive);
    void DispatchEvents(std::uint32_t events, const bool& alive);

    TComPort& FComPort;
    ISerialDevice& FDevice;
    std::uint32_t FEventMask;
    std::unique_ptr<ISerialEventWaiter> FWaiter;
    std::unique_ptr<IHandOverChannel> FChannel;

    mutable std::mutex FLock;
    mutable std::condition_variable FChanged;
    std::deque<TPortEvent> FQueue; // guarded by FLock
    bool FPosted = false;          // guarded by FLock
    bool FLost = false;            // guarded by FLock: the device went away
    bool FLostReported = false;    // user-interface thread only
    bool FEnded = false;           // guarded by FLock
    std::exception_ptr FFatal;     // guarded by FLock
    // User-interface thread only: false once this object is gone, for the
    // dispatches that are running when a callback closes the port.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    int FDispatching = 0;

    std::thread FThread;
};
