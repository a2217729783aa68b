/*
 * Drives TWin32SerialWaiter through FakeComm, whose static functions take the place of the
 * system's WaitCommEvent, GetOverlappedResult, GetCommModemStatus and CancelIoEx and log each call
 * by name. Before each test the fixture clears FakeComm's shared state and installs a tick source
 * starting at 5000, so every event's time is known. The tests check the order of calls for
 * completed waits, that a stop beats a ready event, that Retire cancels a pending wait only once,
 * and that a refused wait fails without fetching its result.
 */
#include "tests/fakes/FakeTickSource.h"
#include "platform/serial/TWin32SerialWaiter.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A serial device's wait calls, scripted: each WaitCommEvent takes the next
// completion (its events, and the lines right after it) and completes at
// once; with none left it stays pending. The events are the system's.
struct FakeComm {
    // What one wait reports, and the modem line state GetCommModemStatus returns after it.
    struct Completion {
        DWORD events;
        DWORD linesAfter;
    };
    static inline std::deque<Completion> script;
    static inline DWORD lines = 0;
    static inline DWORD refuseWith = 0; // nonzero: WaitCommEvent fails with it
    // Names of the calls in order, compared with expected sequences.
    static inline std::vector<std::string> calls;

    static void Reset()
    {
        script.clear();
        lines = 0;
        refuseWith = 0;
        calls.clear();
    }
    static BOOL WINAPI WaitCommEvent(HANDLE, LPDWORD mask, LPOVERLAPPED o)
    {
        calls.push_back("WaitCommEvent");
        if (refuseWith) {
            SetLastError(refuseWith);
            return FALSE;
        }
        // Cleared first, so the event is signalled only when this call completed; a pending wait
        // stays unsignalled until CancelIoEx sets it.
        ResetEvent(o->hEvent);
        if (script.empty()) {
            SetLastError(ERROR_IO_PENDING);
            return FALSE;
        }
        *mask = script.front().events;
        // Updated at completion, so the status read right after this wait belongs to it.
        lines = script.front().linesAfter;
        script.pop_front();
        SetEvent(o->hEvent);
        return TRUE;
    }
    static BOOL WINAPI GetOverlappedResult(HANDLE, LPOVERLAPPED, LPDWORD, BOOL wait)
    {
        calls.push_back(wait ? "GetOverlappedResult wait" : "GetOverlappedResult");
        return TRUE;
    }
    static BOOL WINAPI GetCommModemStatus(HANDLE, LPDWORD status)
    {
        calls.push_back("GetCommModemStatus");
        *status = lines;
        return TRUE;
    }
    static BOOL WINAPI CancelIoEx(HANDLE, LPOVERLAPPED o)
    {
        calls.push_back("CancelIoEx");
        // Signalling the event lets anything waiting on the record return.
        SetEvent(o->hEvent);
        return TRUE;
    }
};

class Win32SerialWaiter : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeComm::Reset();
        // Cleared again in TearDown, so no later test reads this fixture's tick source.
        SetTicks(&ticks);
    }
    void TearDown() override { SetTicks(nullptr); }

    TWin32SerialWaiter Make()
    {
        TWin32CommCalls calls;
        calls.WaitCommEvent = FakeComm::WaitCommEvent;
        calls.GetOverlappedResult = FakeComm::GetOverlappedResult;
        calls.GetCommModemStatus = FakeComm::GetCommModemStatus;
        calls.CancelIoEx = FakeComm::CancelIoEx;
        // FakeComm ignores the handle, so any nonzero value serves.
        return TWin32SerialWaiter(reinterpret_cast<HANDLE>(0x1234), calls);
    }

    FakeTickSource ticks{5000};
};

TEST_F(Win32SerialWaiter, EachCompletedWaitCarriesTheLinesReadRightAfterIt)
{
    TWin32SerialWaiter waiter = Make();
    FakeComm::script = {{EV_DSR, MS_DSR_ON}, {EV_CTS | EV_DSR, MS_CTS_ON}};
    std::vector<TPortEvent> changes;
    ASSERT_EQ(waiter.Wait(changes), TWaitResult::Events);
    ticks.Advance(7);
    ASSERT_EQ(waiter.Wait(changes), TWaitResult::Events);
    // The second event's time is 5007 because the ticks advanced by 7 between the waits.
    EXPECT_EQ(changes, (std::vector<TPortEvent>{{SerialEvent::Dsr, MS_DSR_ON, 5000, 1},
                                                {SerialEvent::Cts | SerialEvent::Dsr, MS_CTS_ON, 5007, 1}}));
    EXPECT_EQ(FakeComm::calls,
              (std::vector<std::string>{"WaitCommEvent", "GetOverlappedResult", "GetCommModemStatus", "WaitCommEvent",
                                        "GetOverlappedResult", "GetCommModemStatus"}));
}

TEST_F(Win32SerialWaiter, TheStopWinsAndEndsAPendingWait)
{
    TWin32SerialWaiter waiter = Make();
    std::vector<TPortEvent> changes;
    // A completed wait and the stop at the same moment: the stop wins.
    FakeComm::script = {{EV_DSR, MS_DSR_ON}};
    waiter.SignalStop();
    EXPECT_EQ(waiter.Wait(changes), TWaitResult::Stopped);
    // A pending wait: the stop ends it, and Retire cancels it and waits for
    // its end before the record goes.
    EXPECT_EQ(waiter.Wait(changes), TWaitResult::Stopped);
    EXPECT_TRUE(changes.empty());
    FakeComm::calls.clear();
    waiter.Retire();
    EXPECT_EQ(FakeComm::calls, (std::vector<std::string>{"CancelIoEx", "GetOverlappedResult wait"}));
    waiter.Retire(); // once is enough
    EXPECT_EQ(FakeComm::calls.size(), 2u);
    waiter.SignalStop(); // harmless now
}

TEST_F(Win32SerialWaiter, ARefusedWaitFailsWithoutReadingTheRecord)
{
    TWin32SerialWaiter waiter = Make();
    FakeComm::refuseWith = ERROR_INVALID_PARAMETER;
    std::vector<TPortEvent> changes;
    EXPECT_EQ(waiter.Wait(changes), TWaitResult::Failed);
    // After a refusal the waiter asks for neither the overlapped result nor the modem lines.
    EXPECT_EQ(FakeComm::calls, (std::vector<std::string>{"WaitCommEvent"}));
    waiter.SignalStop();
    // A failed wait does not keep the waiter from honouring a stop.
    EXPECT_EQ(waiter.Wait(changes), TWaitResult::Stopped);
    EXPECT_TRUE(changes.empty());
}

} // namespace
