/*
 * TFakeSerialPorts maps port names to shared TFakeSerialLine objects. Open hands out a
 * TFakeSerialDevice sharing the line, and the device's CreateEventWaiter hands out a
 * TFakeSerialWaiter sharing it too, so tests keep scripting the line while the program holds the
 * device and waiter. All state sits in the line, guarded by its mu_, and changes notify its cv_,
 * which blocked Wait calls and the tests' WaitFor helpers both watch. Events travel from the
 * scripting methods through Push into pending_, and one Wait moves all of them into the caller's
 * vector.
 */
#include "tests/fakes/FakeSerialDevice.h"

#include "platform/time/TickSource.h"

// ---- the device and its waiter, as the program sees them ----

class TFakeSerialWaiter final : public ISerialEventWaiter {
public:
    explicit TFakeSerialWaiter(std::shared_ptr<TFakeSerialLine> line)
        : line_(std::move(line))
    {
    }

    void SignalStop() override
    {
        std::lock_guard lock(line_->mu_);
        // Wait checks stop_ first, so every later Wait on this waiter returns Stopped, even with
        // events pending; clearing hold_ lets held events be taken by a wait that does not stop.
        stop_ = true;
        line_->hold_ = false;
        line_->cv_.notify_all();
    }

    TWaitResult Wait(std::vector<TPortEvent>& changes) override
    {
        TFakeSerialLine& l = *line_;
        std::unique_lock lock(l.mu_);
        // waitCalls_ counts every call and waiting_ the threads inside; the notify lets
        // WaitForWatcher and WaitForWaitCalls recheck.
        ++l.waitCalls_;
        ++l.waiting_;
        l.cv_.notify_all();
        // The order of checks is the priority: stop, then broken, then scripted failure, then
        // events. With failWaits_ at 2 and events pending, two waits fail and the third takes the
        // events.
        for (;;) {
            if (stop_) {
                --l.waiting_;
                return TWaitResult::Stopped;
            }
            if (l.broken_) {
                --l.waiting_;
                return TWaitResult::Broken;
            }
            if (l.failWaits_ != 0) {
                // A negative count is never decremented, so -1 fails every wait.
                if (l.failWaits_ > 0)
                    --l.failWaits_;
                --l.waiting_;
                return TWaitResult::Failed;
            }
            if (!l.hold_ && !l.pending_.empty()) {
                // Appended, so what the caller already held stays in the vector.
                changes.insert(changes.end(), l.pending_.begin(), l.pending_.end());
                l.pending_.clear();
                --l.waiting_;
                // Lets WaitForEventsTaken see the empty queue.
                l.cv_.notify_all();
                return TWaitResult::Events;
            }
            l.cv_.wait(lock);
        }
    }

    void Retire() override
    {
        std::lock_guard lock(line_->mu_);
        // Only this waiter's first Retire is logged; CreateEventWaiter resets the line's flag for
        // the next waiter.
        if (!retired_) {
            retired_ = true;
            line_->retired_ = true;
            line_->Log("Retire");
        }
    }

private:
    std::shared_ptr<TFakeSerialLine> line_;
    bool stop_ = false;    // guarded by line_->mu_
    bool retired_ = false; // guarded by line_->mu_
};

class TFakeSerialDevice final : public ISerialDevice {
public:
    explicit TFakeSerialDevice(std::shared_ptr<TFakeSerialLine> line)
        : line_(std::move(line))
    {
    }

    ~TFakeSerialDevice() override
    {
        std::lock_guard lock(line_->mu_);
        // Destroying the device marks the line closed, so the next Open can succeed.
        line_->open_ = false;
        line_->Log("Close");
        line_->cv_.notify_all();
    }

    bool SetCommState(const TDcb& dcb) override
    {
        std::lock_guard lock(line_->mu_);
        line_->Log("SetCommState");
        // On a scripted failure the text goes to error_ for LastErrorText and the line keeps its
        // old settings.
        if (line_->StepFails(TFakeSerialStep::SetCommState, error_))
            return false;
        line_->dcb_ = dcb;
        return true;
    }

    bool GetCommTimeouts(TCommTimeouts& timeouts) override
    {
        std::lock_guard lock(line_->mu_);
        line_->Log("GetCommTimeouts");
        if (line_->StepFails(TFakeSerialStep::GetCommTimeouts, error_))
            return false;
        timeouts = line_->timeouts_;
        return true;
    }

    bool SetCommTimeouts(const TCommTimeouts& timeouts) override
    {
        std::lock_guard lock(line_->mu_);
        line_->Log("SetCommTimeouts");
        if (line_->StepFails(TFakeSerialStep::SetCommTimeouts, error_))
            return false;
        line_->timeouts_ = timeouts;
        return true;
    }

    bool SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) override
    {
        std::lock_guard lock(line_->mu_);
        line_->Log("SetupComm");
        if (line_->StepFails(TFakeSerialStep::SetupComm, error_))
            return false;
        line_->inQueueSize_ = inQueue;
        line_->outQueueSize_ = outQueue;
        return true;
    }

    bool SetCommMask(std::uint32_t mask) override
    {
        std::lock_guard lock(line_->mu_);
        line_->Log("SetCommMask");
        line_->mask_ = mask;
        // Events already pending are cut down to the new mask in place, and those left with no
        // bits are dropped.
        std::erase_if(line_->pending_, [mask](TPortEvent& c) { return (c.Events &= mask) == 0; });
        return true;
    }

    std::unique_ptr<ISerialEventWaiter> CreateEventWaiter() override
    {
        {
            std::lock_guard lock(line_->mu_);
            line_->retired_ = false;
        }
        return std::make_unique<TFakeSerialWaiter>(line_);
    }

    bool PurgeComm(std::uint32_t flags) override
    {
        std::lock_guard lock(line_->mu_);
        line_->Log("PurgeComm");
        line_->purges_.push_back(flags);
        // Every flag set is recorded, but only the receive-clear flag empties inQue_.
        if (flags & PURGE_RXCLEAR_FLAG)
            line_->inQue_ = 0;
        return true;
    }

    std::uint32_t ModemStatus() override
    {
        std::lock_guard lock(line_->mu_);
        ++line_->modemQueries_;
        return line_->modemStatus_;
    }

    std::int32_t InQueCount() override
    {
        std::lock_guard lock(line_->mu_);
        ++line_->inQueQueries_;
        return line_->inQue_;
    }

    bool IsSerialLine() override
    {
        std::lock_guard lock(line_->mu_);
        return line_->serialLine_;
    }

    // error_ belongs to this device and is set only by a failed step, never cleared.
    std::string LastErrorText() override { return error_; }

private:
    std::shared_ptr<TFakeSerialLine> line_;
    std::string error_;
};

// ---- the line ----

void TFakeSerialLine::Log(const char* call)
{
    calls_.emplace_back(call);
}

bool TFakeSerialLine::StepFails(TFakeSerialStep step, std::string& error)
{
    auto it = stepErrors_.find(step);
    // An empty text counts as no failure, so FailStep with empty text ends a scripted failure.
    if (it == stepErrors_.end() || it->second.empty())
        return false;
    error = it->second;
    return true;
}

void TFakeSerialLine::FailOpen(std::string text)
{
    std::lock_guard lock(mu_);
    openError_ = std::move(text);
}

void TFakeSerialLine::SetSerialLine(bool isSerial)
{
    std::lock_guard lock(mu_);
    serialLine_ = isSerial;
}

void TFakeSerialLine::FailStep(TFakeSerialStep step, std::string text)
{
    std::lock_guard lock(mu_);
    stepErrors_[step] = std::move(text);
}

void TFakeSerialLine::Push(TPortEvent change)
{
    // Masked with the mask in force now: with only RxChar in the mask, RxChar and Cts posted
    // together keep just RxChar, and everything posted while the mask is 0 is lost.
    change.Events &= mask_;
    if (change.Events == 0)
        return;
    pending_.push_back(change);
    cv_.notify_all();
}

void TFakeSerialLine::SetModemStatus(std::uint32_t status)
{
    SetModemStatusAt(status, Ticks().GetTickCount());
}

void TFakeSerialLine::SetModemStatusAt(std::uint32_t status, std::uint32_t tick)
{
    std::lock_guard lock(mu_);
    // The XOR leaves only the bits that changed, which ModemLineEvents turns into events.
    const std::uint32_t events = ModemLineEvents(modemStatus_ ^ status);
    modemStatus_ = status;
    Push({events, status, tick, 1});
}

void TFakeSerialLine::PostChange(const TPortEvent& change)
{
    std::lock_guard lock(mu_);
    Push(change);
}

void TFakeSerialLine::PostEvents(std::uint32_t events)
{
    // The tick is read before the lock is taken.
    const std::uint32_t tick = Ticks().GetTickCount();
    std::lock_guard lock(mu_);
    Push({events, modemStatus_, tick, 1});
}

void TFakeSerialLine::Receive(std::int32_t bytes, bool postEvent)
{
    const std::uint32_t tick = Ticks().GetTickCount();
    std::lock_guard lock(mu_);
    // The queue grows even when no event is posted.
    inQue_ += bytes;
    if (postEvent)
        Push({SerialEvent::RxChar, modemStatus_, tick, 1});
    cv_.notify_all();
}

void TFakeSerialLine::FailWaits(int count)
{
    std::lock_guard lock(mu_);
    // Replaces any earlier count rather than adding to it.
    failWaits_ = count;
    cv_.notify_all();
}

void TFakeSerialLine::BreakWaits()
{
    std::lock_guard lock(mu_);
    // Stays set until the next successful Open clears it.
    broken_ = true;
    cv_.notify_all();
}

void TFakeSerialLine::HoldEventsUntilStop()
{
    std::lock_guard lock(mu_);
    // Cleared only by a waiter's SignalStop.
    hold_ = true;
}

// Each getter takes the line's mutex and returns a copy of the field.
#define PC_FAKE_GETTER(type, name, field)                                                                              \
    type TFakeSerialLine::name() const                                                                                 \
    {                                                                                                                  \
        std::lock_guard lock(mu_);                                                                                     \
        return field;                                                                                                  \
    }
PC_FAKE_GETTER(bool, IsOpen, open_)
PC_FAKE_GETTER(int, Opens, opens_)
PC_FAKE_GETTER(TDcb, Dcb, dcb_)
PC_FAKE_GETTER(TCommTimeouts, Timeouts, timeouts_)
PC_FAKE_GETTER(std::uint32_t, InQueueSize, inQueueSize_)
PC_FAKE_GETTER(std::uint32_t, OutQueueSize, outQueueSize_)
PC_FAKE_GETTER(std::uint32_t, Mask, mask_)
PC_FAKE_GETTER(std::vector<std::uint32_t>, Purges, purges_)
PC_FAKE_GETTER(int, ModemStatusQueries, modemQueries_)
PC_FAKE_GETTER(int, InQueQueries, inQueQueries_)
PC_FAKE_GETTER(int, WaitCalls, waitCalls_)
PC_FAKE_GETTER(bool, Retired, retired_)
PC_FAKE_GETTER(std::vector<std::string>, Calls, calls_)
#undef PC_FAKE_GETTER

bool TFakeSerialLine::WaitForWatcher(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mu_);
    // True once a waiter is inside Wait and has nothing it may take, because the queue is empty or
    // held.
    return cv_.wait_for(lock, timeout, [this] { return waiting_ > 0 && (pending_.empty() || hold_); });
}

bool TFakeSerialLine::WaitForEventsTaken(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mu_);
    // Also true at once when nothing was ever posted.
    return cv_.wait_for(lock, timeout, [this] { return pending_.empty(); });
}

bool TFakeSerialLine::WaitForWaitCalls(int n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return waitCalls_ >= n; });
}

// ---- the ports ----

std::shared_ptr<TFakeSerialLine> TFakeSerialPorts::Add(const std::string& name)
{
    std::lock_guard lock(mu_);
    // A second Add of the same name returns the existing line with all its state.
    auto& line = lines_[name];
    if (!line)
        line = std::make_shared<TFakeSerialLine>();
    return line;
}

void TFakeSerialPorts::Remove(const std::string& name)
{
    std::lock_guard lock(mu_);
    // Devices already open keep their shared line and go on working.
    lines_.erase(name);
}

std::vector<std::string> TFakeSerialPorts::OpenAttempts() const
{
    std::lock_guard lock(mu_);
    return attempts_;
}

std::unique_ptr<ISerialDevice> TFakeSerialPorts::Open(const std::string& name)
{
    std::lock_guard lock(mu_);
    // Recorded for every attempt, failed ones included.
    attempts_.push_back(name);
    auto it = lines_.find(name);
    if (it == lines_.end()) {
        lastError_ = kNotFoundText;
        return nullptr;
    }
    TFakeSerialLine& l = *it->second;
    // Lock order is the ports' mutex, then the line's.
    std::lock_guard lineLock(l.mu_);
    if (!l.openError_.empty() || l.open_) {
        // Busy wins over a scripted open error.
        lastError_ = l.open_ ? kBusyText : l.openError_;
        return nullptr;
    }
    l.open_ = true;
    ++l.opens_;
    // A fresh open clears a broken wait and stale events; failWaits_, step errors and the mask
    // carry over.
    l.broken_ = false;
    l.pending_.clear();
    l.Log("Open");
    return std::make_unique<TFakeSerialDevice>(it->second);
}

bool TFakeSerialPorts::Exists(const std::string& name)
{
    std::lock_guard lock(mu_);
    const auto it = lines_.find(name);
    if (it == lines_.end())
        return false;
    std::lock_guard lineLock(it->second->mu_);
    // A line set as not serial reads as absent here, though Open still succeeds on it.
    return it->second->serialLine_;
}

std::string TFakeSerialPorts::DevicePath(const std::string& name)
{
    std::lock_guard lock(mu_);
    // Only names that were added get a path; any other name gets an empty string.
    return lines_.count(name) ? "/dev/fake/" + name : std::string();
}

std::string TFakeSerialPorts::LastErrorText()
{
    std::lock_guard lock(mu_);
    return lastError_;
}
