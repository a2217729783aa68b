#pragma once

#include "platform/serial/SerialDevice.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Serial ports that exist only in memory, scripted from tests and benchmarks.
// A TFakeSerialLine is the far end of one port: the test changes its modem
// lines, feeds it bytes, makes its opens, settings or waits fail, and reads
// back what the program configured. Every member may be called from any
// thread.

enum class TFakeSerialStep { SetCommState, GetCommTimeouts, SetCommTimeouts, SetupComm };

class TFakeSerialLine {
public:
    static constexpr std::chrono::milliseconds kSafetyTimeout{10000};

    // --- scripting ---
    // Open fails with this text; an empty text lets it open again.
    void FailOpen(std::string text);
    // What IsSerialLine answers (true by default).
    void SetSerialLine(bool isSerial);
    // The step fails with this text until told otherwise (empty text).
    void FailStep(TFakeSerialStep step, std::string text);
    // New modem lines (MS_* bits); the lines that changed post their events
    // (CTS, DSR, RING, RLSD), taken at the tick source's present tick or at
    // `tick`.
    void SetModemStatus(std::uint32_t status);
    void SetModemStatusAt(std::uint32_t status, std::uint32_t tick);
    // A change exactly as a device's waiter would report it, whatever it
    // holds (its events are still kept to the mask).
    void PostChange(const TPortEvent& change);
    // Events as if the port had reported them; bits outside the device's
    // mask are dropped, as a port does.
    void PostEvents(std::uint32_t events);
    // Bytes arrive in the input queue; posts the received-character event
    // unless told not to.
    void Receive(std::int32_t bytes, bool postEvent = true);
    // The next `count` waits complete with failure (-1: every wait).
    void FailWaits(int count);
    // Waiting itself fails from now on.
    void BreakWaits();
    // Waits see no event until the stop signal is raised; then they see both
    // at the same moment.
    void HoldEventsUntilStop();

    // --- observing ---
    bool IsOpen() const;
    int Opens() const;
    TDcb Dcb() const;
    TCommTimeouts Timeouts() const;
    std::uint32_t InQueueSize() const;
    std::uint32_t OutQueueSize() const;
    std::uint32_t Mask() const;
    std::vector<std::uint32_t> Purges() const;
    int ModemStatusQueries() const;
    int InQueQueries() const;
    int WaitCalls() const;
    bool Retired() const; // the last watcher's waiter has retired its wait
    // The device calls in order: "SetCommState", "GetCommTimeouts", ...,
    // "Close".
    std::vector<std::string> Calls() const;
    // Blocks until a watcher sits in a wait with nothing to report, that is
    // until every posted event has been taken. False after the timeout.
    bool WaitForWatcher(std::chrono::milliseconds timeout = kSafetyTimeout) const;
    // Blocks until a wait has taken every posted event (the watcher is then
    // on its way to, or in, the hand-over).
    bool WaitForEventsTaken(std::chrono::milliseconds timeout = kSafetyTimeout) const;
    // Blocks until `n` waits have been started in all.
    bool WaitForWaitCalls(int n, std::chrono::milliseconds timeout = kSafetyTimeout) const;

private:
    friend class TFakeSerialDevice;
    friend class TFakeSerialWaiter;
    friend class TFakeSerialPorts;

    void Log(const char* call);                               // with mu_ held
    void Push(TPortEvent change);                             // with mu_ held
    bool StepFails(TFakeSerialStep step, std::string& error); // with mu_ held

    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    std::string openError_;
    bool serialLine_ = true;
    std::map<TFakeSerialStep, std::string> stepErrors_;
    bool open_ = false;
    int opens_ = 0;
    TDcb dcb_;
    TCommTimeouts timeouts_;
    std::uint32_t inQueueSize_ = 0;
    std::uint32_t outQueueSize_ = 0;
    std::uint32_t mask_ = 0;
    std::uint32_t modemStatus_ = 0;
    std::int32_t inQue_ = 0;
    std::vector<TPortEvent> pending_;
    int failWaits_ = 0;
    bool broken_ = false;
    bool hold_ = false;
    int waiting_ = 0;
    int waitCalls_ = 0;
    int modemQueries_ = 0;
    int inQueQueries_ = 0;
    bool retired_ = false;
    std::vector<std::uint32_t> purges_;
    std::vector<std::string> calls_;
};

class TFakeSerialPorts final : public ISerialPorts {
public:
    static constexpr const char* kNotFoundText = "The system cannot find the file specified.\r\n";
    static constexpr const char* kBusyText = "Access is denied.\r\n";

    // The line behind a port name, made on first use.
    std::shared_ptr<TFakeSerialLine> Add(const std::string& name);
    // Removes a port: it can no longer be opened.
    void Remove(const std::string& name);
    std::vector<std::string> OpenAttempts() const;

    std::unique_ptr<ISerialDevice> Open(const std::string& name) override;
    // Added, not removed, and a serial line.
    bool Exists(const std::string& name) override;
    std::string LastErrorText() override;
    // "/dev/fake/" and the name, for a port that was added.
    std::string DevicePath(const std::string& name) override;

private:
    mutable std::mutex mu_;
    std::map<std::string, std::shared_ptr<TFakeSerialLine>> lines_;
    std::vector<std::string> attempts_;
    std::string lastError_;
};
