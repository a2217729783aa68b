/*
 * Tests TPosixSerialPorts against a fake system layer, TFakePosixSerialSys. The fake records open
 * flags, a per-tty call log, termios2, modem lines, counters and its poll and wait calls.
 * PosixSerial opens COM1 at /dev/ttyS0 and checks locking, error texts, the mapping of TDcb
 * settings to raw termios, DTR and RTS, modem status bits, the input queue and which ttys count as
 * serial lines. PosixSerialWait adds an event waiter that is driven from another thread. Because
 * the fake's time moves only with a change, tests first wait on the fake's counters (modemWaiters,
 * timedPolls, pollCalls) to learn where the helper sits, and only then change a line.
 */
#ifdef __linux__

#include "tests/fakes/FakePosixSerialSys.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

namespace {

using Sys = TFakePosixSerialSys;

// A 9600 8N1 baseline with DTR enabled and XON/XOFF characters 17 and 19, which the termios test
// expects in VSTART and VSTOP for every case.
TDcb LineSettings()
{
    TDcb d;
    d.BaudRate = 9600;
    d.fBinary = true;
    d.fDtrControl = kDtrControlEnable;
    d.XonLim = 16;
    d.XoffLim = 1;
    d.ByteSize = 8;
    d.XonChar = 17;
    d.XoffChar = 19;
    return d;
}

class PosixSerial : public ::testing::Test {
protected:
    Sys sys;
    // The map is empty, so COM names resolve to default paths: COM1 to /dev/ttyS0, COM2 to
    // /dev/ttyS1, COM5 to /dev/ttyUSB0.
    TPosixSerialPorts ports{sys, TSerialPortMap()};
    const std::string com1 = "/dev/ttyS0";

    void SetUp() override { sys.AddTty(com1); }

    std::unique_ptr<ISerialDevice> OpenCom1()
    {
        auto d = ports.Open("COM1");
        // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that yields a
        // value; on failure the result is null.
        EXPECT_NE(d, nullptr) << ports.LastErrorText();
        return d;
    }
};

TEST_F(PosixSerial, OpensExclusivelyWithoutBecomingTheControllingTerminal)
{
    auto d = OpenCom1();
    ASSERT_EQ(sys.openFlags.size(), 1u);
    const int flags = sys.openFlags[0];
    EXPECT_EQ(flags & O_ACCMODE, O_RDWR);
    EXPECT_TRUE(flags & O_NOCTTY);
    EXPECT_TRUE(flags & O_NONBLOCK);
    // The log shows the order: open, then a non-blocking exclusive flock, then TIOCEXCL on the
    // tty.
    EXPECT_EQ(sys.Tty(com1).log,
              (std::vector<std::string>{"open", "flock " + std::to_string(LOCK_EX | LOCK_NB), "TIOCEXCL"}));

    // The second open meets the lock held by d and fails with EBUSY; releasing d frees the port.
    EXPECT_EQ(ports.Open("COM1"), nullptr); // held
    EXPECT_EQ(ports.LastErrorText(), ErrnoText(EBUSY));
    d.reset();
    EXPECT_NE(ports.Open("COM1"), nullptr);
}

TEST_F(PosixSerial, OpenFailuresCarryTheSystemText)
{
    // COM2 and COM17 name paths the fake does not have, so both fail with ENOENT.
    EXPECT_EQ(ports.Open("COM2"), nullptr); // /dev/ttyS1 absent
    EXPECT_EQ(ports.LastErrorText(), ErrnoText(ENOENT));
    EXPECT_EQ(ports.Open("COM17"), nullptr);
    EXPECT_EQ(ports.LastErrorText(), ErrnoText(ENOENT));
    TFakeTty file;
    file.isTty = false;
    // A path that exists but is not a tty is refused with ENOTTY, and its descriptor is closed
    // before Open returns.
    sys.AddTty("/dev/ttyUSB0", file); // COM5
    EXPECT_EQ(ports.Open("COM5"), nullptr);
    EXPECT_EQ(ports.LastErrorText(), ErrnoText(ENOTTY));
    EXPECT_EQ(sys.Tty("/dev/ttyUSB0").log.back(), "close");
    EXPECT_EQ(ErrnoText(ENOENT), "No such file or directory");
}

TEST_F(PosixSerial, LineSettingsBecomeRawTermios)
{
    // For each case: the c_cflag bits that must be set and cleared, the expected value of the
    // checked iflag bits, the speed put in both c_ispeed and c_ospeed, and the CBAUD code. Rates
    // with a B constant get that code, while 28800 and 256000 get BOTHER with the number carried
    // in the speed fields.
    struct Case {
        const char* name;
        void (*change)(TDcb&);
        tcflag_t cflagSet, cflagClear, iflagSet;
        speed_t speed;
        tcflag_t baudCode;
    };
    // Parity 1 to 4 selects odd, even, mark and space; mark and space set CMSPAR, and PARODD then
    // tells mark from space. The 5-bit case clears every CS8 bit because CS5 is zero.
    const Case cases[] = {
        {"9600 8N1", [](TDcb&) {}, CS8, PARENB | CSTOPB | CRTSCTS, 0, 9600, B9600},
        {"57600", [](TDcb& d) { d.BaudRate = 57600; }, CS8, 0, 0, 57600, B57600},
        {"user rate", [](TDcb& d) { d.BaudRate = 28800; }, 0, 0, 0, 28800, BOTHER},
        {"256000", [](TDcb& d) { d.BaudRate = 256000; }, 0, 0, 0, 256000, BOTHER},
        {"5 bits", [](TDcb& d) { d.ByteSize = 5; }, CS5, CS8 & ~CS5, 0, 9600, B9600},
        {"7 bits", [](TDcb& d) { d.ByteSize = 7; }, CS7, CS8 & ~CS7, 0, 9600, B9600},
        {"odd", [](TDcb& d) { d.Parity = 1; }, PARENB | PARODD, CMSPAR, 0, 9600, B9600},
        {"even", [](TDcb& d) { d.Parity = 2; }, PARENB, PARODD | CMSPAR, 0, 9600, B9600},
        {"mark", [](TDcb& d) { d.Parity = 3; }, PARENB | PARODD | CMSPAR, 0, 0, 9600, B9600},
        {"space", [](TDcb& d) { d.Parity = 4; }, PARENB | CMSPAR, PARODD, 0, 9600, B9600},
        {"two stop bits", [](TDcb& d) { d.StopBits = 2; }, CSTOPB, 0, 0, 9600, B9600},
        {"rts/cts",
         [](TDcb& d) {
             d.fOutxCtsFlow = true;
             d.fRtsControl = kRtsControlHandshake;
         },
         CRTSCTS, 0, 0, 9600, B9600},
        {"xon/xoff", [](TDcb& d) { d.fOutX = d.fInX = true; }, 0, CRTSCTS, IXON | IXOFF, 9600, B9600},
    };
    for (const Case& c : cases) {
        // d is scoped to the loop body, so each case gets a fresh open and releases the lock
        // before the next one.
        auto d = OpenCom1();
        TDcb dcb = LineSettings();
        c.change(dcb);
        ASSERT_TRUE(d->SetCommState(dcb)) << c.name << ": " << d->LastErrorText();
        const termios2 t = sys.Tty(com1).termios;
        EXPECT_EQ(t.c_cflag & c.cflagSet, c.cflagSet) << c.name;
        EXPECT_EQ(t.c_cflag & c.cflagClear, 0u) << c.name;
        // Every case must keep the receiver enabled, ignore modem control lines and hang up on
        // close.
        EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL | HUPCL), CREAD | CLOCAL | HUPCL) << c.name;
        EXPECT_EQ(t.c_cflag & CBAUD, c.baudCode) << c.name;
        EXPECT_EQ(t.c_ospeed, c.speed) << c.name;
        EXPECT_EQ(t.c_ispeed, c.speed) << c.name;
        // Input parity checking, CR translation and bit stripping stay off; only the xon/xoff case
        // turns on IXON and IXOFF.
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | INPCK | ICRNL | ISTRIP), c.iflagSet) << c.name;
        EXPECT_EQ(t.c_lflag, 0u) << c.name;
        EXPECT_EQ(t.c_oflag, 0u) << c.name;
        // VMIN and VTIME of 0 make a read return at once with whatever has arrived.
        EXPECT_EQ(t.c_cc[VMIN], 0) << c.name;
        EXPECT_EQ(t.c_cc[VTIME], 0) << c.name;
        EXPECT_EQ(t.c_cc[VSTART], 17) << c.name;
        EXPECT_EQ(t.c_cc[VSTOP], 19) << c.name;
    }
}

TEST_F(PosixSerial, DtrFollowsTheSettingAndRtsIsHeldLow)
{
    // RTS starts high, so the check below shows SetCommState lowering it while it raises DTR.
    sys.Change(com1, [](TFakeTty& t) { t.lines = TIOCM_RTS; });
    auto d = OpenCom1();
    ASSERT_TRUE(d->SetCommState(LineSettings()));
    EXPECT_EQ(sys.Tty(com1).lines & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR);
    TDcb off = LineSettings();
    off.fDtrControl = kDtrControlDisable;
    ASSERT_TRUE(d->SetCommState(off));
    EXPECT_EQ(sys.Tty(com1).lines & TIOCM_DTR, 0);
}

TEST_F(PosixSerial, RefusedSettings)
{
    auto d = OpenCom1();
    TDcb bad = LineSettings();
    // No termios character size exists for 9 bits, so the call fails with EINVAL.
    bad.ByteSize = 9;
    EXPECT_FALSE(d->SetCommState(bad));
    EXPECT_EQ(d->LastErrorText(), ErrnoText(EINVAL));
    bad = LineSettings();
    bad.BaudRate = 0xFFFFFFFFu; // a negative user rate
    EXPECT_FALSE(d->SetCommState(bad));
    TCommTimeouts t;
    // The timeout and buffer-size calls succeed on this device.
    EXPECT_TRUE(d->GetCommTimeouts(t));
    EXPECT_TRUE(d->SetupComm(64, 64));
}

TEST_F(PosixSerial, ModemStatusBitsAndInputQueue)
{
    auto d = OpenCom1();
    const struct {
        int lines;
        std::uint32_t status;
    } table[] = {{TIOCM_CTS, MS_CTS_ON},     {TIOCM_DSR, MS_DSR_ON},
                 {TIOCM_RNG, MS_RING_ON},    {TIOCM_CD, MS_RLSD_ON},
                 {TIOCM_DTR | TIOCM_RTS, 0}, {TIOCM_CTS | TIOCM_DSR | TIOCM_RNG | TIOCM_CD, 0xF0}};
    for (const auto& row : table) {
        sys.Change(com1, [&](TFakeTty& t) { t.lines = row.lines; });
        EXPECT_EQ(d->ModemStatus(), row.status) << row.lines;
    }
    sys.Change(com1, [](TFakeTty& t) { t.inQueue = 12; });
    EXPECT_EQ(d->InQueCount(), 12);
    EXPECT_TRUE(d->PurgeComm(PURGE_RXABORT_FLAG | PURGE_RXCLEAR_FLAG));
    // Purging receive data becomes TCFLSH with TCIFLUSH, after which the queue count reads 0.
    EXPECT_EQ(sys.Tty(com1).log.back(), "TCFLSH " + std::to_string(TCIFLUSH));
    EXPECT_EQ(d->InQueCount(), 0);
}

TEST_F(PosixSerial, ATtyS0WithoutAUartIsNoSerialLine)
{
    TFakeTty noUart;
    noUart.uartType = PORT_UNKNOWN;
    TFakeTty noSerialInfo; // a pty
    noSerialInfo.hasSerialInfo = false;
    sys.AddTty("/dev/ttyS1", noUart);
    sys.AddTty("/dev/ttyUSB0", noUart); // USB adapters report no UART type
    sys.AddTty("/dev/ttyUSB1", noSerialInfo);
    sys.AddTty("/dev/ttyS3", noUart);
    TSerialPortMap map;
    // COM4 is mapped to a by-id link that resolves to /dev/ttyS3, and the link's fake tty also
    // lacks a UART type.
    map.SetPath(4, "/dev/serial/by-id/placeholder");
    sys.AddLink("/dev/serial/by-id/placeholder", "/dev/ttyS3");
    sys.Change("/dev/serial/by-id/placeholder", [&](TFakeTty& t) { t = noUart; });
    TPosixSerialPorts p(sys, map);
    const struct {
        const char* name;
        bool serial;
    } table[] = {{"COM1", true}, {"COM2", false}, {"COM4", false}, {"COM5", true}, {"COM6", true}};
    for (const auto& row : table) {
        auto d = p.Open(row.name);
        ASSERT_NE(d, nullptr) << row.name;
        EXPECT_EQ(d->IsSerialLine(), row.serial) << row.name;
    }
}

// ---- waiting for events ----

class PosixSerialWait : public PosixSerial {
protected:
    std::unique_ptr<ISerialDevice> device;
    std::unique_ptr<ISerialEventWaiter> waiter;

    // Opens COM1, sets the event mask and only then creates the waiter; each test calls this once.
    void Start(std::uint32_t mask)
    {
        device = OpenCom1();
        device->SetCommMask(mask);
        waiter = device->CreateEventWaiter();
    }
    // The result and the events of all changes taken together.
    std::future<std::pair<TWaitResult, std::uint32_t>> WaitAsync()
    {
        // Wait blocks until an event, a stop or a hang-up, so it runs on its own thread. The
        // future yields the result and the Events of all changes ORed together.
        return std::async(std::launch::async, [this] {
            std::vector<TPortEvent> changes;
            const TWaitResult r = waiter->Wait(changes);
            std::uint32_t events = 0;
            for (const TPortEvent& c : changes)
                events |= c.Events;
            return std::make_pair(r, events);
        });
    }
    std::future<std::pair<TWaitResult, std::vector<TPortEvent>>> WaitChangesAsync()
    {
        // Keeps each change whole, with its Status, Changes and Tick, for tests that check more
        // than the event bits.
        return std::async(std::launch::async, [this] {
            std::vector<TPortEvent> changes;
            const TWaitResult r = waiter->Wait(changes);
            return std::make_pair(r, changes);
        });
    }
    void TearDown() override
    {
        // Stops and retires the waiter even when a test fails midway, so no helper thread outlives
        // the fixture.
        if (waiter) {
            waiter->SignalStop();
            waiter->Retire();
        }
    }
};

TEST_F(PosixSerialWait, DsrChangeWakesTheModemWait)
{
    Start(SerialEvent::Dsr);
    auto result = WaitAsync();
    // modemWaiters reaching 1 means the helper sits in the modem wait, so the change below happens
    // while it watches.
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.modemWaiters == 1; }));
    sys.SetLines(com1, TIOCM_DSR);
    const auto [r, events] = result.get();
    EXPECT_EQ(r, TWaitResult::Events);
    EXPECT_EQ(events, SerialEvent::Dsr);

    // The helper waits again at once; the next change is the next event.
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.modemWaiters == 1; }));
    auto second = WaitAsync();
    // DSR is unchanged by this step and only CTS, which is not watched, goes on. The next step
    // drops DSR, and that is the one event reported.
    sys.SetLines(com1, TIOCM_DSR | TIOCM_CTS); // CTS is not asked for
    sys.SetLines(com1, TIOCM_CTS);
    EXPECT_EQ(second.get(), std::make_pair(TWaitResult::Events, SerialEvent::Dsr));
    // The modem-wait path never falls back to timed polls.
    EXPECT_TRUE(sys.timedPolls.empty()); // nothing polled
}

TEST_F(PosixSerialWait, DriverWithoutModemWaitIsReadEveryMillisecond)
{
    // When the modem wait fails with ENOTTY, the waiter reads the lines itself with a 1 ms poll
    // pause, as the loop at the end checks.
    sys.Change(com1, [](TFakeTty& t) { t.modemWaitErrno = ENOTTY; });
    Start(SerialEvent::Dsr | SerialEvent::Cts);
    auto result = WaitAsync();
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return !s.timedPolls.empty(); }));
    sys.SetLines(com1, TIOCM_CTS);
    EXPECT_EQ(result.get(), std::make_pair(TWaitResult::Events, SerialEvent::Cts));
    EXPECT_EQ(sys.modemWaitCalls, 0);
    waiter->SignalStop();
    waiter->Retire();
    for (int t : sys.timedPolls)
        EXPECT_EQ(t, 1);
}

TEST_F(PosixSerialWait, StopEndsAModemWaitAtOnce)
{
    Start(SerialEvent::Dsr);
    auto result = WaitAsync();
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.modemWaiters == 1; }));
    waiter->SignalStop();
    EXPECT_EQ(result.get().first, TWaitResult::Stopped);
    waiter->Retire(); // interrupts the helper's TIOCMIWAIT and joins it
    EXPECT_GE(sys.interrupts, 1);
    EXPECT_EQ(sys.modemWaiters, 0);
    std::vector<TPortEvent> changes;
    // After Retire, a new Wait returns Stopped at once without blocking.
    EXPECT_EQ(waiter->Wait(changes), TWaitResult::Stopped);
    waiter->SignalStop(); // harmless after the end
}

TEST_F(PosixSerialWait, StopWinsOverAnEventAtTheSameMoment)
{
    Start(SerialEvent::Dsr);
    auto first = WaitAsync();
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.modemWaiters == 1; }));
    sys.SetLines(com1, TIOCM_DSR);
    ASSERT_EQ(first.get().first, TWaitResult::Events);
    // Another change while no wait runs, then the stop: both are ready.
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.modemWaiters == 1; }));
    sys.SetLines(com1, 0);
    // A positive event counter on any descriptor shows the change is queued before the stop is
    // signalled, so both are pending when Wait starts.
    ASSERT_TRUE(sys.WaitFor([](Sys& s) {
        for (auto& [fd, n] : s.eventCounters)
            if (n > 0)
                return true;
        return false;
    }));
    waiter->SignalStop();
    std::vector<TPortEvent> changes;
    // With an event and a stop both pending, Wait reports Stopped.
    EXPECT_EQ(waiter->Wait(changes), TWaitResult::Stopped);
}

TEST_F(PosixSerialWait, HangUpBreaksTheWait)
{
    Start(SerialEvent::Dsr);
    auto result = WaitAsync();
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.modemWaiters == 1; }));
    sys.Change(com1, [](TFakeTty& t) { t.hungUp = true; });
    // A hang-up ends the wait as Broken rather than as an event.
    EXPECT_EQ(result.get().first, TWaitResult::Broken);
}

TEST_F(PosixSerialWait, HangUpBreaksTheWaitOnThePollingPathToo)
{
    sys.Change(com1, [](TFakeTty& t) { t.modemWaitErrno = ENOTTY; });
    Start(SerialEvent::Dsr);
    auto result = WaitAsync();
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return !s.timedPolls.empty(); }));
    sys.Change(com1, [](TFakeTty& t) { t.hungUp = true; });
    EXPECT_EQ(result.get().first, TWaitResult::Broken);
}

TEST_F(PosixSerialWait, ReceivedCharactersWithoutSpinningOnUnreadBytes)
{
    Start(SerialEvent::RxChar);
    auto result = WaitAsync();
    // pollCalls at 1 means the waiter sits in its poll for input before the bytes arrive.
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.pollCalls == 1; }));
    sys.Change(com1, [](TFakeTty& t) { t.inQueue = 5; });
    EXPECT_EQ(result.get(), std::make_pair(TWaitResult::Events, SerialEvent::RxChar));
    // The bytes stay unread: the next wait blocks instead of reporting them
    // again.
    auto next = WaitAsync();
    // A second poll shows the wait blocked again instead of returning for the five bytes still
    // unread.
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.pollCalls == 2; }));
    waiter->SignalStop();
    EXPECT_EQ(next.get().first, TWaitResult::Stopped);
    EXPECT_EQ(sys.modemWaitCalls, 0); // no helper for a character mask
}

TEST_F(PosixSerialWait, CountersMakeUpForChangesTheWaitMissed)
{
    Start(SerialEvent::Dsr);
    auto first = WaitChangesAsync();
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.modemWaiters == 1; }));
    // DSR went on, off, on, off, on before the helper could look: the lines
    // show one change, the counter five.
    sys.Change(com1, [](TFakeTty& t) {
        // The counter, not the line, gives the number of changes. CTS shows in Status because
        // Status reflects all lines, but its count is ignored because CTS is not in the mask.
        t.lines = TIOCM_DSR | TIOCM_CTS;
        t.counts.dsr += 5;
        t.counts.cts += 1; // not watched
    });
    const auto [r, changes] = first.get();
    ASSERT_EQ(r, TWaitResult::Events);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Events, SerialEvent::Dsr);
    EXPECT_EQ(changes[0].Changes, 5u);
    EXPECT_EQ(changes[0].Status, MS_DSR_ON | MS_CTS_ON);

    // An even number that leaves the line as it was still counts.
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.modemWaiters == 1; }));
    auto second = WaitChangesAsync();
    // Two more toggles leave DSR where it was, yet a change with Changes 2 is still reported.
    sys.Change(com1, [](TFakeTty& t) { t.counts.dsr += 2; });
    const auto [r2, changes2] = second.get();
    ASSERT_EQ(changes2.size(), 1u);
    EXPECT_EQ(changes2[0].Changes, 2u);
    EXPECT_EQ(changes2[0].Status & MS_DSR_ON, MS_DSR_ON);
}

TEST_F(PosixSerialWait, ACounterThatDoesNotFollowItsLineIsNotBelieved)
{
    // A driver without the wait whose counters stand still: the lines are
    // what counts.
    sys.Change(com1, [](TFakeTty& t) { t.modemWaitErrno = ENOTTY; });
    Start(SerialEvent::Dsr);
    auto first = WaitChangesAsync();
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return !s.timedPolls.empty(); }));
    sys.Change(com1, [](TFakeTty& t) { t.lines = TIOCM_DSR; });
    const auto [r, changes] = first.get();
    ASSERT_EQ(changes.size(), 1u);
    // With counters standing still, the change comes from the line and counts 1. Tick is copied
    // from the result because its value is not fixed.
    EXPECT_EQ(changes[0], (TPortEvent{SerialEvent::Dsr, MS_DSR_ON, changes[0].Tick, 1}));
}

TEST_F(PosixSerialWait, ThePollingHelperNeverWaitsForItsReader)
{
    // Neither the wait nor counters. Once started, the helper reads the
    // lines on its own, whether or not anyone takes its changes.
    sys.Change(com1, [](TFakeTty& t) {
        t.modemWaitErrno = ENOTTY;
        t.countsSupported = false;
    });
    Start(SerialEvent::Dsr);
    auto first = WaitAsync();
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return !s.timedPolls.empty(); }));
    sys.SetLines(com1, TIOCM_DSR);
    ASSERT_EQ(first.get().first, TWaitResult::Events);
    // Nobody waits now; a hundred changes, each read by the helper.
    for (int i = 0; i < 100; ++i) {
        // The fake's time moves only with a change: change when the helper
        // sits in its pause, then wait until it sits in the next one.
        std::size_t polls = 0;
        // Records the poll count while the helper sits in its pause, before the change.
        ASSERT_TRUE(sys.WaitFor([&](Sys& s) { return s.timedPollers == 1 && (polls = s.timedPolls.size()) > 0; }));
        sys.SetLines(com1, (i % 2) ? TIOCM_DSR : 0);
        // A poll newer than the recorded one proves the helper has read this change.
        ASSERT_TRUE(sys.WaitFor([&](Sys& s) { return s.timedPollers == 1 && s.timedPolls.size() > polls; })) << i;
    }
    std::vector<TPortEvent> changes;
    ASSERT_EQ(waiter->Wait(changes), TWaitResult::Events);
    // All 100 changes were queued in order. Step 0 drops DSR, which was set above, so the statuses
    // alternate starting with 0.
    ASSERT_EQ(changes.size(), 100u);
    for (std::size_t i = 0; i < changes.size(); ++i)
        EXPECT_EQ(changes[i].Status, (i % 2) ? MS_DSR_ON : 0u) << i;
}

TEST_F(PosixSerialWait, BreaksErrorsAndAnEmptyOutputQueueComeFromTheDriver)
{
    // With no modem line in the mask there is no modem wait; the reader polls the driver's
    // counters and output queue with a 10 ms pause, as the end of the test checks.
    Start(SerialEvent::Break | SerialEvent::Err | SerialEvent::TxEmpty); // no modem line
    const struct {
        const char* what;
        std::function<void(TFakeTty&)> change;
        std::uint32_t events;
    } rows[] = {
        {"a break", [](TFakeTty& t) { ++t.counts.brk; }, SerialEvent::Break},
        {"a framing error", [](TFakeTty& t) { ++t.counts.frame; }, SerialEvent::Err},
        {"an overrun", [](TFakeTty& t) { ++t.counts.overrun; }, SerialEvent::Err},
        {"a parity error", [](TFakeTty& t) { ++t.counts.parity; }, SerialEvent::Err},
        {"a buffer overrun", [](TFakeTty& t) { ++t.counts.buf_overrun; }, SerialEvent::Err},
        {"output written", [](TFakeTty& t) { t.outQueue = 5; }, 0},
        {"and sent", [](TFakeTty& t) { t.outQueue = 0; }, SerialEvent::TxEmpty},
    };
    std::future<std::pair<TWaitResult, std::uint32_t>> result = WaitAsync(); // starts the reading
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The fake's time moves only with a change: change when the reader
        // sits in its pause, then wait until it sits in the next one.
        std::size_t polls = 0;
        ASSERT_TRUE(sys.WaitFor([&](Sys& s) { return s.timedPollers == 1 && (polls = s.timedPolls.size()) > 0; }));
        sys.Change(com1, row.change);
        ASSERT_TRUE(sys.WaitFor([&](Sys& s) { return s.timedPollers == 1 && s.timedPolls.size() > polls; }));
        // A row without an event leaves the same future pending for the next row.
        if (row.events == 0)
            continue;
        EXPECT_EQ(result.get(), std::make_pair(TWaitResult::Events, row.events));
        // A new wait is started after each reported event.
        result = WaitAsync();
    }
    waiter->SignalStop();
    EXPECT_EQ(result.get().first, TWaitResult::Stopped);
    EXPECT_EQ(sys.modemWaitCalls, 0); // nothing waits on an empty set of lines
    for (int t : sys.timedPolls)
        EXPECT_EQ(t, 10);
}

TEST_F(PosixSerialWait, BreaksAndErrorsAreNotAskedForUnlessInTheMask)
{
    Start(SerialEvent::Dsr);
    auto result = WaitAsync();
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.modemWaiters == 1; }));
    // A break while only DSR is watched is not reported, and the modem path reads no status by
    // polling.
    sys.Change(com1, [](TFakeTty& t) { ++t.counts.brk; });
    sys.SetLines(com1, TIOCM_DSR);
    EXPECT_EQ(result.get(), std::make_pair(TWaitResult::Events, SerialEvent::Dsr));
    EXPECT_TRUE(sys.timedPolls.empty()); // no status reading either
}

} // namespace

#endif
