#include "platform/serial/TPosixSerialWaiter.h"

#include "platform/serial/PosixModemLines.h"
#include "platform/serial/WatcherPriority.h"
#include "platform/time/TickSource.h"

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kPollFallbackMs = 1;
constexpr std::uint32_t kModemEvents = SerialEvent::Cts | SerialEvent::Dsr | SerialEvent::Rlsd | SerialEvent::Ring;
// Events read from the driver's counters and the output queue, every
// kStatusPollMs while they are asked for: no wait of the kernel reports them.
constexpr std::uint32_t kStatusEvents = SerialEvent::Break | SerialEvent::Err | SerialEvent::TxEmpty;
constexpr int kStatusPollMs = 10;

// The four modem lines: their bit in TIOCMGET, in the status word, their
// event and their transition counter.
struct TModemLine {
    int tiocm;
    std::uint32_t status;
    std::uint32_t event;
    int serial_icounter_struct::*counter;
};
constexpr TModemLine kModemLines[] = {
    {TIOCM_CTS, MS_CTS_ON, SerialEvent::Cts, &serial_icounter_struct::cts},
    {TIOCM_DSR, MS_DSR_ON, SerialEvent::Dsr, &serial_icounter_struct::dsr},
    {TIOCM_RNG, MS_RING_ON, SerialEvent::Ring, &serial_icounter_struct::rng},
    {TIOCM_CD, MS_RLSD_ON, SerialEvent::Rlsd, &serial_icounter_struct::dcd},
};

// Changes a slow consumer lets pile up one by one before runs of the same
// lines are merged (the count stays exact).
constexpr std::size_t kPendingMergeFrom = 4096;

std::uint32_t Moved(int now, int before)
{
    return static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(before); // wraps
}

// Waits for the events of one watcher. Modem-line changes are taken by a
// helper thread that sits in TIOCMIWAIT (which no file descriptor can
// interrupt: a signal ends it) or, for drivers without it, reads the lines
// every kPollFallbackMs. At every wake it reads the driver's transition
// counters (TIOCGICOUNT) where the driver keeps them, so that changes that
// came and went between two wakes are counted all the same; then the lines.
// Each change goes with the lines and the tick of its moment into `pending_`,
// and `wakeFd_` is raised; the helper waits for nothing else. Received
// characters come through poll on the device itself.
class TPosixSerialWaiter final : public ISerialEventWaiter {
public:
    TPosixSerialWaiter(IPosixSerialSys& sys, int fd, const std::atomic<std::uint32_t>& mask,
                       const std::atomic<std::uint32_t>& settleMs)
        : sys_(sys)
        , fd_(fd)
        , mask_(mask)
        , settleMs_(settleMs)
        , stopFd_(sys.MakeEventFd())
        , wakeFd_(sys.MakeEventFd())
    {
    }

    ~TPosixSerialWaiter() override
    {
        Retire();
        if (stopFd_ >= 0)
            sys_.Close(stopFd_);
        if (wakeFd_ >= 0)
            sys_.Close(wakeFd_);
    }

    void SignalStop() override
    {
        stop_.store(true);
        if (stopFd_ >= 0)
            sys_.RaiseEventFd(stopFd_);
    }

    TWaitResult Wait(std::vector<TPortEvent>& changes) override
    {
        if (stopFd_ < 0 || wakeFd_ < 0)
            return TWaitResult::Broken;
        const std::uint32_t mask = mask_.load();
        if (!started_ && !stop_.load()) {
            started_ = true;
            if (mask & kModemEvents)
                StartHelper(mask);
            if (mask & kStatusEvents)
                statusWatch_ = std::thread([this, mask] { RunStatusWatch(mask); });
        }
        for (;;) {
            bool rxChar = false;
            bool rxArmed = false;
            if (mask & SerialEvent::RxChar) {
                int queued = 0;
                if (sys_.Ioctl(fd_, TIOCINQ, &queued) == 0) {
                    rxChar = queued > lastInQue_;
                    lastInQue_ = queued;
                    // While unread bytes wait, poll would report them again
                    // and again: watch for input only on an empty queue.
                    rxArmed = queued == 0;
                }
            }
            pollfd fds[3] = {{stopFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {fd_, short(rxArmed ? POLLIN : 0), 0}};
            if (!rxChar && sys_.Poll(fds, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return TWaitResult::Broken;
            }
            if (fds[0].revents || stop_.load())
                return TWaitResult::Stopped;
            const std::size_t before = changes.size();
            if (fds[1].revents) {
                sys_.ResetEventFd(wakeFd_);
                std::lock_guard lock(pendingMu_);
                for (TPortEvent& c : pending_)
                    if ((c.Events &= mask) != 0)
                        changes.push_back(c);
                pending_.clear();
                if (broken_.load())
                    return TWaitResult::Broken;
            }
            if (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL))
                return TWaitResult::Broken; // the adapter was unplugged
            if (fds[2].revents & POLLIN)
                continue; // counted at the top
            if (rxChar)
                changes.push_back({SerialEvent::RxChar, lastStatus_.load(), Ticks().GetTickCount(), 1});
            if (changes.size() > before)
                return TWaitResult::Events;
        }
    }

    void Retire() override
    {
        stop_.store(true);
        if (stopFd_ >= 0)
            sys_.RaiseEventFd(stopFd_);
        if (statusWatch_.joinable())
            statusWatch_.join(); // its pauses end on the stop signal
        if (!helper_.joinable())
            return;
        std::unique_lock lock(helperMu_);
        // TIOCMIWAIT ends only on a signal. A signal sent just before the
        // helper enters the call is lost, so it is sent again until the
        // helper has gone.
        while (!helperDone_) {
            sys_.Interrupt(helper_.native_handle());
            helperDoneCv_.wait_for(lock, std::chrono::milliseconds(1));
        }
        lock.unlock();
        helper_.join();
    }

private:
    struct TLineState {
        std::uint32_t status = 0;
        serial_icounter_struct counts{};
        bool haveCounts = false;
    };

    void StartHelper(std::uint32_t mask)
    {
        int lines = 0;
        for (const TModemLine& l : kModemLines)
            if (mask & l.event)
                lines |= l.tiocm;
        helper_ = std::thread([this, mask, lines] { RunHelper(mask, lines); });
    }

    // The counters first, then the lines: a change between the two reads
    // shows in the lines only, and the next reading of the counters has it.
    bool Read(TLineState& s)
    {
        s.haveCounts = sys_.Ioctl(fd_, TIOCGICOUNT, &s.counts) == 0;
        int bits = 0;
        if (sys_.Ioctl(fd_, TIOCMGET, &bits) != 0)
            return false;
        s.status = StatusBits(bits);
        return true;
    }

    // True when the counters of the trusted lines agree with the lines read:
    // each moved by an odd number exactly when its line stands the other way.
    bool Agrees(const TLineState& now, std::uint32_t watched) const
    {
        if (!now.haveCounts || !last_.haveCounts)
            return true;
        for (const TModemLine& l : kModemLines)
            if (!CounterAgrees(l, now, watched))
                return false;
        return true;
    }

    // A watched, trusted line's counter moved by an odd number exactly when
    // the line stands the other way than at the last reading.
    bool CounterAgrees(const TModemLine& l, const TLineState& now, std::uint32_t watched) const
    {
        if (!(watched & l.status) || !(trusted_ & l.status))
            return true;
        const bool odd = Moved(now.counts.*l.counter, last_.counts.*l.counter) & 1u;
        return odd == (((now.status ^ level_) & l.status) != 0);
    }

    // Turns the step from last_ to `now` into changes, with the tick of now.
    // A line whose counter moved by n changed n times, alternating from where
    // it stood; a line without a trusted counter changed once when it stands
    // the other way.
    std::vector<TPortEvent> TakeChanges(const TLineState& now, std::uint32_t watched)
    {
        const std::uint32_t tick = Ticks().GetTickCount();
        std::uint32_t status = (level_ & watched) | (now.status & ~watched);
        std::vector<TPortEvent> found;
        for (const TModemLine& l : kModemLines) {
            if (!(watched & l.status))
                continue;
            std::uint32_t n = 0;
            if (now.haveCounts && last_.haveCounts && (trusted_ & l.status))
                n = Moved(now.counts.*l.counter, last_.counts.*l.counter);
            else
                n = ((now.status ^ level_) & l.status) ? 1u : 0u;
            if (n == 0)
                continue;
            if (n & 1u)
                status ^= l.status;
            found.push_back({l.event, status, tick, n});
        }
        level_ = status & watched;
        lastStatus_.store(status);
        last_ = now;
        return found;
    }

    // Adds changes to those held back while the line settles: each line's
    // changes join its run, which keeps the tick of its first change.
    static void Join(std::vector<TPortEvent>& held, const std::vector<TPortEvent>& found)
    {
        for (const TPortEvent& c : found) {
            TPortEvent* run = nullptr;
            for (TPortEvent& h : held)
                if (h.Events == c.Events && h.Changes <= 0xFFFFFFFFu - c.Changes)
                    run = &h;
            if (run == nullptr) {
                held.push_back({c.Events, c.Status, held.empty() ? c.Tick : held.front().Tick, 0});
                run = &held.back();
            }
            run->Changes += c.Changes;
            run->Status = c.Status;
        }
    }

    // Ends the settling at the reading of tick `woke`. A contact's chatter
    // leaves its line the way its first change did; a line that stands the
    // other way (its run has an even number of changes) was changed again
    // before that reading, by the next piece or the end of this one: that
    // last change starts a settling of its own, from the tick of the reading,
    // which its own chatter joins. With `last`, everything goes.
    void Settle(std::vector<TPortEvent>& held, std::uint32_t woke, bool last)
    {
        std::vector<TPortEvent> runs;
        std::vector<TPortEvent> next;
        for (const TPortEvent& run : held) {
            if (!last && run.Changes >= 2 && run.Changes % 2 == 0) {
                runs.push_back({run.Events, run.Status ^ ModemLinesOf(run.Events), run.Tick, run.Changes - 1});
                next.push_back({run.Events, run.Status, woke, 1});
            } else {
                runs.push_back(run);
            }
        }
        held = std::move(next);
        Publish(runs);
    }

    // Sleeps until the tick `until` (or the stop), reading no line: the
    // driver's counters keep what happens meanwhile. Gives the tick at which
    // it woke, taken before the next reading.
    std::uint32_t PauseUntil(std::uint32_t until)
    {
        for (;;) {
            const std::uint32_t tick = Ticks().GetTickCount();
            const auto left = static_cast<std::int32_t>(until - tick); // wraps
            if (left <= 0 || stop_.load())
                return tick;
            pollfd stop = {stopFd_, POLLIN, 0};
            sys_.Poll(&stop, 1, left);
        }
    }

    // Hands changes to the reader; a flood that the reader does not take in
    // time is merged into runs of the same lines.
    void Publish(const std::vector<TPortEvent>& found)
    {
        if (found.empty())
            return;
        {
            std::lock_guard lock(pendingMu_);
            for (const TPortEvent& c : found) {
                if (pending_.size() >= kPendingMergeFrom && pending_.back().Events == c.Events &&
                    pending_.back().Changes <= 0xFFFFFFFFu - c.Changes) {
                    pending_.back().Changes += c.Changes;
                    pending_.back().Status = c.Status;
                    pending_.back().Tick = c.Tick;
                } else {
                    pending_.push_back(c);
                }
            }
        }
        sys_.RaiseEventFd(wakeFd_);
    }

    // Reads the lines and the counters until both tell the same story (a
    // change may fall between the two reads); a counter that still disagrees
    // after a few tries does not follow its line, and that line is judged by
    // its level from then on.
    bool ReadAgreeing(TLineState& now, std::uint32_t watched)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!Read(now))
                return false;
            if (Agrees(now, watched))
                return true;
        }
        for (const TModemLine& l : kModemLines)
            if (!CounterAgrees(l, now, watched))
                trusted_ &= ~l.status;
        return true;
    }

    // Breaks and line errors move the driver's counters (brk; frame, overrun,
    // parity, buf_overrun), and the output queue runs empty, without waking
    // any wait: both are read every kStatusPollMs while asked for.
    void RunStatusWatch(std::uint32_t mask)
    {
        serial_icounter_struct last{};
        const bool counts = (mask & (SerialEvent::Break | SerialEvent::Err)) &&
                            sys_.Ioctl(fd_, TIOCGICOUNT, &last) == 0;
        int lastOut = 0;
        const bool outQueue = (mask & SerialEvent::TxEmpty) && sys_.Ioctl(fd_, TIOCOUTQ, &lastOut) == 0;
        if (!counts && !outQueue)
            return; // the driver tells neither
        while (!stop_.load()) {
            pollfd stop = {stopFd_, POLLIN, 0};
            sys_.Poll(&stop, 1, kStatusPollMs);
            if (stop_.load())
                break;
            std::uint32_t ev = 0;
            serial_icounter_struct now{};
            if (counts && sys_.Ioctl(fd_, TIOCGICOUNT, &now) == 0) {
                if (now.brk != last.brk)
                    ev |= SerialEvent::Break;
                if (now.frame != last.frame || now.overrun != last.overrun || now.parity != last.parity ||
                    now.buf_overrun != last.buf_overrun)
                    ev |= SerialEvent::Err;
                last = now;
            }
            int out = 0;
            if (outQueue && sys_.Ioctl(fd_, TIOCOUTQ, &out) == 0) {
                if (lastOut > 0 && out == 0)
                    ev |= SerialEvent::TxEmpty; // the last character written has gone
                lastOut = out;
            }
            if (ev & mask) {
                int bits = 0;
                const std::uint32_t status = sys_.Ioctl(fd_, TIOCMGET, &bits) == 0 ? StatusBits(bits)
                                                                                   : lastStatus_.load();
                Publish({{ev & mask, status, Ticks().GetTickCount(), 1}});
            }
        }
    }

    void RunHelper(std::uint32_t mask, int lines)
    {
        std::uint32_t watched = 0;
        for (const TModemLine& l : kModemLines)
            if (mask & l.event)
                watched |= l.status;
        bool ok = Read(last_);
        level_ = last_.status & watched;
        lastStatus_.store(last_.status);
        trusted_ = last_.haveCounts ? watched : 0u;
        // A terminal without modem lines (a pseudo-terminal) has none to
        // watch; its characters still arrive.
        const bool noLines = !ok && NotSupported(errno);
        RaiseWatcherPriority();
        bool useModemWait = true;
        // While a line settles: the changes held back, the tick of the
        // reading that saw the first of them, and the settle time.
        std::vector<TPortEvent> held;
        std::uint32_t settle = 0;
        while (ok && !stop_.load()) {
            std::uint32_t woke = 0;
            if (!held.empty()) {
                // However late this thread wakes, the reading that ends the
                // settling comes more than `settle` after the first change
                // was read, and the counters hold all that came meanwhile.
                woke = PauseUntil(held.front().Tick + settle + 1);
            } else if (useModemWait) {
                if (sys_.ModemWait(fd_, lines) != 0 && errno != EINTR) {
                    if (!NotSupported(errno)) {
                        ok = false;
                        break;
                    }
                    useModemWait = false;
                }
            } else {
                pollfd stop = {stopFd_, POLLIN, 0};
                sys_.Poll(&stop, 1, kPollFallbackMs);
            }
            if (stop_.load())
                break;
            TLineState now;
            ok = ReadAgreeing(now, watched);
            if (!ok)
                break;
            // Lines are compared with the last reading before every new
            // wait, so a change made while no wait was running still counts.
            const std::vector<TPortEvent> found = TakeChanges(now, watched);
            if (held.empty()) {
                settle = settleMs_.load();
                if (settle == 0)
                    Publish(found);
                else
                    Join(held, found);
                continue;
            }
            Join(held, found);
            if (static_cast<std::uint32_t>(woke - held.front().Tick) > settle) // wraps
                Settle(held, woke, false);
        }
        Settle(held, 0, true); // what was taken still counts
        if (!ok && !noLines && !stop_.load()) {
            broken_.store(true);
            sys_.RaiseEventFd(wakeFd_);
        }
        std::lock_guard lock(helperMu_);
        helperDone_ = true;
        helperDoneCv_.notify_all();
    }

    IPosixSerialSys& sys_;
    const int fd_;
    const std::atomic<std::uint32_t>& mask_;
    const std::atomic<std::uint32_t>& settleMs_;
    const int stopFd_;
    const int wakeFd_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> broken_{false};
    std::atomic<std::uint32_t> lastStatus_{0};
    std::mutex pendingMu_;
    std::vector<TPortEvent> pending_; // guarded by pendingMu_
    int lastInQue_ = 0;
    // The helper's own: the last reading, the watched lines' levels as the
    // counted changes left them, and the lines whose counters are believed.
    TLineState last_;
    std::uint32_t level_ = 0;
    std::uint32_t trusted_ = 0;
    bool started_ = false;
    std::thread statusWatch_;
    std::thread helper_;
    std::mutex helperMu_;
    std::condition_variable helperDoneCv_;
    bool helperDone_ = false;
};

} // namespace

std::unique_ptr<ISerialEventWaiter> MakePosixSerialWaiter(IPosixSerialSys& sys, int fd,
                                                          const std::atomic<std::uint32_t>& mask,
                                                          const std::atomic<std::uint32_t>& settleMs)
{
    return std::make_unique<TPosixSerialWaiter>(sys, fd, mask, settleMs);
}
