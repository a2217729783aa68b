/*
 * Tests TComThread, the watcher that a connected TComPort runs on its own thread. It waits on the
 * device for the masked events, queues each change with its modem status and tick, and hands the
 * queue to the thread that pumps the event loop, where the port's handlers are raised in a fixed
 * order. Close stops the watcher, purges and retires its wait, serves a pending hand-over, and
 * only then closes the device. A handler exception, broken waits or too many failed waits end the
 * watcher, and a gone device raises OnLost once.
 */
#include "ComTestSupport.h"

#include "comms/TComThread.h"
#include "platform/time/TickSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class ComThread : public ::testing::Test, public TComPortFixture {
protected:
    std::vector<std::string> raised;

    // Records every handler call by name; RxChar is recorded with the queued count it was given.
    void RecordAll()
    {
        port.OnRxChar = [this](void*, std::int32_t inQue) { raised.push_back("RxChar " + std::to_string(inQue)); };
        // Each name is a string literal, so the captured pointer stays valid for the whole test.
        auto rec = [this](const char* name) { return [this, name](void*) { raised.push_back(name); }; };
        port.OnTxEmpty = rec("TxEmpty");
        port.OnBreak = rec("Break");
        port.OnRing = rec("Ring");
        port.OnCTS = rec("CTS");
        port.OnDSR = rec("DSR");
        port.OnRxFlag = rec("RxFlag");
        port.OnRLSD = rec("RLSD");
        port.OnError = rec("Error");
    }
};

// EventMask maps each event to its own bit, ORs the bits for a set, and gives 0 for an empty set.
TEST(ComThreadMask, Table)
{
    const struct {
        TEvent event;
        std::uint32_t bit;
    } table[] = {{evRxChar, 0x0001}, {evTxEmpty, 0x0004}, {evRxFlag, 0x0002}, {evRing, 0x0100}, {evBreak, 0x0040},
                 {evCTS, 0x0008},    {evDSR, 0x0010},     {evError, 0x0080},  {evRLSD, 0x0020}};
    for (const auto& row : table)
        EXPECT_EQ(TComThread::EventMask({row.event}), row.bit) << int(row.event);
    EXPECT_EQ(TComThread::EventMask(TEvents::All()), 0x01FFu);
    EXPECT_EQ(TComThread::EventMask({}), 0u);
}

TEST_F(ComThread, DsrChangeRaisesOnDsrOnTheUserInterfaceThread)
{
    UseFormSettings();
    int dsr = 0;
    std::thread::id where;
    port.OnDSR = [&](void* sender) {
        EXPECT_EQ(sender, &port);
        where = std::this_thread::get_id();
        ++dsr;
    };
    port.OnCTS = [&](void*) { ADD_FAILURE() << "CTS is not asked for"; };
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    // CTS is outside the DSR-only mask of the form settings, so this change raises nothing.
    line->SetModemStatus(MS_CTS_ON); // outside the mask: nothing
    line->SetModemStatus(MS_CTS_ON | MS_DSR_ON);
    ASSERT_TRUE(PumpUntil([&] { return dsr == 1; }));
    // Handlers run on the thread that pumps the event loop, not on the watcher's.
    EXPECT_EQ(where, std::this_thread::get_id());
    ASSERT_TRUE(line->WaitForWatcher()); // waiting again
    // One wait before the DSR change and one after it: the watcher waits again at once.
    EXPECT_EQ(line->WaitCalls(), 2);
    EXPECT_EQ(dsr, 1);

    // DSR going off is a change too, and raises OnDSR again.
    line->SetModemStatus(MS_CTS_ON);
    ASSERT_TRUE(PumpUntil([&] { return dsr == 2; }));
}

TEST_F(ComThread, OneCompletedWaitIsOneHandOverInTableOrder)
{
    RecordAll();
    std::uint32_t tickAtCts = 0;
    // OnDSR checks that it sees the same EventTick as OnCTS, since both come from one completed
    // wait.
    port.OnCTS = [&](void*) {
        raised.push_back("CTS");
        tickAtCts = port.EventTick();
    };
    port.OnDSR = [&](void*) {
        raised.push_back("DSR");
        EXPECT_EQ(port.EventTick(), tickAtCts); // the same change
    };
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    line->PostEvents(SerialEvent::Cts | SerialEvent::Dsr);
    ASSERT_TRUE(PumpUntil([&] { return raised.size() == 2; }));
    EXPECT_EQ(raised, (std::vector<std::string>{"CTS", "DSR"}));

    raised.clear();
    ASSERT_TRUE(line->WaitForWatcher());
    // Three bytes are queued without an event of their own; RxChar then reports the in-queue
    // count, 3.
    line->Receive(3, false);
    // With all nine bits at once, the handlers run in the order expected below, which is not the
    // order of their bits: Break and Ring come before CTS, and RxFlag after DSR.
    line->PostEvents(0x01FF);
    ASSERT_TRUE(PumpUntil([&] { return raised.size() == 9; }));
    EXPECT_EQ(raised, (std::vector<std::string>{"RxChar 3", "TxEmpty", "Break", "Ring", "CTS", "DSR", "RxFlag", "RLSD",
                                                "Error"}));
}

TEST_F(ComThread, ReceivedCharacterWithoutHandlerQueriesNothing)
{
    port.Open();
    int dsr = 0;
    port.OnDSR = [&](void*) { ++dsr; };
    ASSERT_TRUE(line->WaitForWatcher());
    line->Receive(1);
    line->PostEvents(SerialEvent::Dsr);
    ASSERT_TRUE(PumpUntil([&] { return dsr == 1; }));
    // With no OnRxChar handler, the in-queue count is never asked for.
    EXPECT_EQ(line->InQueQueries(), 0);
}

TEST_F(ComThread, CloseWhileWaiting)
{
    int closed = 0;
    port.OnClose = [&](void*) { ++closed; };
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    port.Close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.Thread(), nullptr);
    EXPECT_FALSE(line->IsOpen());
    EXPECT_TRUE(line->Retired());
    EXPECT_EQ(line->Purges(), (std::vector<std::uint32_t>{0x000A}));
    // The last three device calls: purge, retire the pending wait, then close.
    const auto calls = line->Calls();
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"PurgeComm", "Retire", "Close"}));
}

TEST_F(ComThread, StopAndCompletedWaitAtOnceDispatchNothing)
{
    int dsr = 0;
    port.OnDSR = [&](void*) { ++dsr; };
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    // The fake completes the posted wait only together with the stop, so Close meets a completed
    // wait and nothing is dispatched.
    line->HoldEventsUntilStop();
    line->PostEvents(SerialEvent::Dsr);
    port.Close();
    QCoreApplication::processEvents();
    EXPECT_EQ(dsr, 0);
    EXPECT_EQ(line->Purges().size(), 1u);
}

TEST_F(ComThread, ChangesTakenWhileTheUserInterfaceIsBusyAllArriveInOrderWithTheirMoment)
{
    // The user-interface thread handles no events while the line changes a
    // thousand times: the watcher takes every change without waiting for it.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen; // status, tick
    // Each raise reads the status and tick of the change it belongs to, which differ from the
    // line's live status.
    port.OnDSR = [&](void*) {
        seen.emplace_back(port.EventModemStatus(), port.EventTick());
        EXPECT_EQ(port.ModemStatus(), MS_CTS_ON); // the live line is elsewhere by now
    };
    UseFormSettings();
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sent;
    for (std::uint32_t i = 0; i < 1000; ++i) {
        const std::uint32_t status = (i % 2 == 0) ? MS_DSR_ON : 0u;
        // Changes alternate DSR on and off at ticks 5000, 5003, 5006 and so on, and every one is
        // in the mask.
        line->SetModemStatusAt(status, 5000 + 3 * i);
        sent.emplace_back(status, 5000 + 3 * i);
        ASSERT_TRUE(line->WaitForWatcher()) << i; // taken, and waiting again
    }
    // Nothing has been pumped yet, so nothing was raised; the changes wait in the queue.
    EXPECT_TRUE(seen.empty());
    line->SetModemStatusAt(MS_CTS_ON, 9999); // not asked for: no event
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == sent.size(); }));
    // All thousand arrive, none merged, in order and each with its own status and tick.
    EXPECT_EQ(seen, sent);
}

TEST_F(ComThread, ARunOfChangesIsRaisedChangeByChange)
{
    std::vector<std::uint32_t> statuses;
    port.OnDSR = [&](void*) { statuses.push_back(port.EventModemStatus()); };
    // A marker value standing for an OnCTS call in the same list.
    port.OnCTS = [&](void*) { statuses.push_back(0xC75); };
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    // Five changes of DSR ending on, then garbage a device might deliver:
    // bits no modem status has, a run of no changes, and a run of CTS.
    line->PostChange({SerialEvent::Dsr, MS_DSR_ON | MS_RING_ON, 10, 5});
    // A status with every bit set is raised once as it stands. A count of 0 raises nothing, and a
    // CTS count of 2 raises OnCTS twice.
    line->PostChange({SerialEvent::Dsr, 0xFFFFFFFFu, 10, 1});
    line->PostChange({SerialEvent::Dsr, 0, 10, 0});
    line->PostChange({SerialEvent::Cts, 0, 10, 2});
    ASSERT_TRUE(PumpUntil([&] { return statuses.size() == 8; }));
    const std::uint32_t on = MS_DSR_ON | MS_RING_ON, off = MS_RING_ON;
    EXPECT_EQ(statuses, (std::vector<std::uint32_t>{on, off, on, off, on, 0xFFFFFFFFu, 0xC75, 0xC75}));
}

TEST(ComThreadQueue, AFloodIsMergedIntoRunsWithinBoundsAndKeepsTheCount)
{
    // A line chattering far faster than anyone takes it: a million changes.
    std::deque<TPortEvent> queue;
    const std::uint32_t total = 1000000;
    for (std::uint32_t i = 0; i < total; ++i)
        TComThread::Enqueue(queue, {SerialEvent::Dsr, (i % 2 == 0) ? MS_DSR_ON : 0u, i, 1});
    // Once the queue holds kMergeFrom entries, further changes of the same line are merged into
    // runs, so the queue grows by at most one more.
    EXPECT_LE(queue.size(), TComThread::kMergeFrom + 1);
    std::uint64_t changes = 0;
    for (const TPortEvent& e : queue)
        changes += e.Changes;
    // Merging keeps the sum of changes: every one of the million is still counted.
    EXPECT_EQ(changes, total);
    // i = 999999 is odd, so the last status is 0, at tick 999999.
    EXPECT_EQ(queue.back().Status, 0u); // the last change left the line off
    EXPECT_EQ(queue.back().Tick, total - 1);
    // Entries before index kMergeFrom - 1 are never merged.
    for (std::size_t i = 0; i + 1 < TComThread::kMergeFrom; ++i)
        EXPECT_EQ(queue[i].Changes, 1u) << i; // the first ones keep their own moment

    // Changes of two lines in turn cannot form runs: the hard bound holds.
    std::deque<TPortEvent> mixed;
    for (std::uint32_t i = 0; i < 100000; ++i)
        TComThread::Enqueue(mixed, {(i % 2) ? SerialEvent::Cts : SerialEvent::Dsr, 0, i, 1});
    // Alternating DSR and CTS never make a run, so only kMaxQueued bounds the queue.
    EXPECT_LE(mixed.size(), TComThread::kMaxQueued);
}

TEST_F(ComThread, CloseWhileChangesPourInEndsPromptlyAndNothingComesAfter)
{
    std::atomic<int> raisedCount{0};
    port.OnDSR = [&](void*) { ++raisedCount; };
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    std::atomic<bool> stop{false};
    // Changes the line as fast as it can until told to stop.
    std::thread device([&] {
        for (std::uint32_t i = 0; !stop; ++i) {
            line->SetModemStatusAt((i % 2) ? MS_DSR_ON : 0u, i);
            std::this_thread::yield(); // lets the watcher at the line's lock on a busy machine
        }
    });
    // The device thread is ended however the test leaves.
    const std::unique_ptr<std::thread, void (*)(std::thread*)> joined(&device, [](std::thread* t) {
        if (t->joinable())
            t->join();
    });
    // Declared after joined, so it is destroyed first: the flag is set before the join, and
    // without it the join would never end.
    struct Stop {
        std::atomic<bool>& flag;
        ~Stop() { flag = true; }
    } stopOnExit{stop};
    // At least ten waits show the watcher is taking changes.
    ASSERT_TRUE(line->WaitForWaitCalls(10)); // pouring
    ASSERT_TRUE(PumpUntil([&] { return raisedCount > 0; }));
    const auto t0 = std::chrono::steady_clock::now();
    port.Close();
    const auto closing = std::chrono::steady_clock::now() - t0;
    // The number of handlers raised by the time Close returns; none may be added after it.
    const int atClose = raisedCount;
    // Hand-overs posted before the close must find nothing to run.
    QCoreApplication::processEvents(); // a hand-over posted before the close
    QCoreApplication::processEvents();
    stop = true;
    device.join();
    EXPECT_EQ(raisedCount, atClose);
    EXPECT_FALSE(line->IsOpen());
    // A generous bound for a loaded machine; in practice a few milliseconds.
    EXPECT_LT(closing, 2s);
}

TEST_F(ComThread, CloseServesAPendingHandOver)
{
    int dsr = 0;
    bool inClose = false;
    port.OnDSR = [&](void*) {
        // OnDSR runs inside Close, while the device is still open.
        EXPECT_TRUE(inClose);
        EXPECT_TRUE(line->IsOpen()); // the device is released only after the watcher
        ++dsr;
    };
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    line->PostEvents(SerialEvent::Dsr);
    // The watcher has taken the event but the loop has not run, so the hand-over is still pending.
    ASSERT_TRUE(line->WaitForEventsTaken());
    inClose = true;
    port.Close(); // no events were processed: the hand-over is pending
    inClose = false;
    EXPECT_EQ(dsr, 1);
    EXPECT_FALSE(line->IsOpen());
    QCoreApplication::processEvents(); // the posted request finds nothing to do
    EXPECT_EQ(dsr, 1);
}

TEST_F(ComThread, CallbackMayCloseThePort)
{
    int closed = 0;
    port.OnClose = [&](void*) { ++closed; };
    // The CTS handler closes the port during a hand-over that also holds DSR, so the DSR handler
    // must not run.
    port.OnCTS = [&](void*) { port.Close(); };
    port.OnDSR = [&](void*) { ADD_FAILURE() << "raised after the port was closed"; };
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    line->PostEvents(SerialEvent::Cts | SerialEvent::Dsr);
    ASSERT_TRUE(PumpUntil([&] { return closed == 1; }));
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(line->IsOpen());
    // Lets any leftover posted hand-over run before the port is opened again.
    QCoreApplication::processEvents();
    port.Open(); // and it opens again
    EXPECT_TRUE(port.Connected());
}

TEST_F(ComThread, CallbackExceptionEndsTheWatcher)
{
    int dsr = 0;
    // The handler throws on the pumping thread, yet the watcher ends and keeps the exception.
    port.OnDSR = [&](void*) {
        ++dsr;
        throw std::runtime_error("handler failed");
    };
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    line->PostEvents(SerialEvent::Dsr);
    ASSERT_TRUE(PumpUntil([&] { return dsr == 1; }));
    ASSERT_TRUE(port.Thread()->WaitForEnd(10s));
    ASSERT_TRUE(port.Thread()->FatalException());
    EXPECT_THROW(std::rethrow_exception(port.Thread()->FatalException()), std::runtime_error);
    // The port stays connected until its owner closes it.
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(line->Purges().size(), 1u); // cleaned up all the same
    // After the watcher's end, changes on the line raise nothing.
    line->PostEvents(SerialEvent::Dsr);
    QCoreApplication::processEvents();
    EXPECT_EQ(dsr, 1);
    port.Close();
    EXPECT_FALSE(line->IsOpen());
}

TEST_F(ComThread, FailedWaitsAreSkippedThenTakenAsAGoneDevice)
{
    int dsr = 0;
    port.OnDSR = [&](void*) { ++dsr; };
    // The first three waits fail and are skipped; the fourth is the one that waits.
    line->FailWaits(3);
    // Posted before Open, while no mask is set, so it is dropped.
    line->PostEvents(SerialEvent::Dsr); // dropped: no mask yet
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    EXPECT_EQ(line->WaitCalls(), 4);
    line->PostEvents(SerialEvent::Dsr);
    ASSERT_TRUE(PumpUntil([&] { return dsr == 1; }));

    // Every wait fails from now on; after kMaxFailedWaits more, the watcher gives up.
    line->FailWaits(-1); // an unplugged adapter
    ASSERT_TRUE(port.Thread()->WaitForEnd(10s));
    EXPECT_EQ(line->WaitCalls(), 4 + TComThread::kMaxFailedWaits);
    EXPECT_TRUE(port.Connected());
    port.Close();
}

// An unplugged adapter: its last changes are dispatched, then OnLost comes
// once, whether the waits broke or kept failing.
TEST_F(ComThread, AGoneDeviceIsReportedLostAfterItsLastChanges)
{
    // Both ways a device can vanish: waits that break, and waits that keep failing.
    for (bool broken : {true, false}) {
        SCOPED_TRACE(broken ? "waits break" : "waits keep failing");
        std::vector<std::string> seen;
        port.OnDSR = [&](void*) { seen.push_back("dsr"); };
        port.OnLost = [&](void*) { seen.push_back("lost"); };
        port.Open();
        ASSERT_TRUE(line->WaitForWatcher());
        line->PostEvents(SerialEvent::Dsr);
        ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
        if (broken)
            line->BreakWaits();
        else
            line->FailWaits(-1);
        ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
        EXPECT_EQ(seen, (std::vector<std::string>{"dsr", "lost"}));
        EXPECT_TRUE(port.Thread()->Lost());
        EXPECT_TRUE(port.Connected()) << "until the owner closes it";
        port.Close();
        // The line is replaced so the next round starts with working waits; the fixture's line
        // member is reassigned too.
        ports.Remove("COM1"); // a fresh line for the next round
        line = ports.Add("COM1");
    }
}

TEST_F(ComThread, NoLostReportAfterClose)
{
    int lost = 0;
    port.OnLost = [&](void*) { ++lost; };
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    // The watcher ends, but Close comes before any pumping, so OnLost never runs.
    line->BreakWaits();
    ASSERT_TRUE(port.Thread()->WaitForEnd(10s));
    port.Close();
    QCoreApplication::processEvents();
    EXPECT_EQ(lost, 0);
}

TEST_F(ComThread, BrokenWaitEndsTheWatcher)
{
    port.Open();
    ASSERT_TRUE(line->WaitForWatcher());
    line->BreakWaits();
    ASSERT_TRUE(port.Thread()->WaitForEnd(10s));
    EXPECT_FALSE(port.Thread()->FatalException());
    EXPECT_TRUE(port.Connected());
    int closed = 0;
    port.OnClose = [&](void*) { ++closed; };
    // Close after the watcher has ended still releases the device and raises OnClose.
    port.Close(); // the stop signal after the end is harmless
    EXPECT_EQ(closed, 1);
}

} // namespace
