#pragma once

#include "comms/HandOverChannel.h"
#include "comms/TComPort.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>


// The watcher of an open port: waits on its own thread, without time limit,
// for the port's events or its stop signal, and hands every completed wait
// over to the user-interface thread, blocking until the port's raisers have
// run there. Made by TComPort::Open and destroyed by TComPort::Close, both on
// the user-interface thread, which receives the hand-overs through the
// installed hand-over channel (the Qt event loop in the program).
class TComThread {
public:
    // A device whose waits keep failing this many times in a row is taken
    // as gone: the watcher ends.
    static constexpr int kMaxFailedWaits = 64;

    // Sets the port's event mask from its Events and starts waiting.
    explicit TComThread(TComPort& port);
    // Raises the stop signal and waits for the thread's end, running a
    // hand-over that is pending meanwhile.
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
    // Blocks until Ended(); false after the timeout.
    bool WaitForEnd(std::chrono::milliseconds timeout) const;
    // The exception of a callback that ended the watcher, if any.
    std::exception_ptr FatalException() const;

private:
    enum class THandOver { Idle, Posted, Running };
    std::unique_ptr<IHandOverChannel> MakeChannel();

    void Execute();
    void HandOver(std::uint32_t events);   // watcher thread
    void ServeHandOver();                 // user-interface thread
    void RunDispatch(std::unique_lock<std::mutex>& lock, const bool& destroyed);
    void DispatchEvents(std::uint32_t events, const bool& destroyed);

    TComPort& FComPort;
    ISerialDevice& FDevice;
    std::uint32_t FEventMask;
    std::unique_ptr<ISerialEventWaiter> FWaiter;
    std::unique_ptr<IHandOverChannel> FChannel;

    mutable std::mutex FLock;
    mutable std::condition_variable FChanged;
    THandOver FState = THandOver::Idle;  // guarded by FLock
    std::uint32_t FMask = 0;              // guarded by FLock
    std::exception_ptr FHandOverError;    // guarded by FLock
    std::exception_ptr FFatal;            // guarded by FLock
    bool FEnded = false;                  // guarded by FLock
    bool* FDestroyedFlag = nullptr;       // user-interface thread only

    std::thread FThread;
};
