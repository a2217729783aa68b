/*
 * On Linux only, TComPort drives TPosixSerialPorts over emulated system calls. Break and parity
 * counts raised in the fake tty must reach the owner as OnBreak and then OnError. No modem-line
 * waits may be made, since neither event needs one.
 */
#ifdef __linux__

#include "comms/TComPort.h"
#include "platform/serial/TPosixSerialPorts.h"
#include "tests/EventLoop.h"
#include "tests/fakes/FakePosixSerialSys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The component on the Linux backend, over emulated system calls.
TEST(ComPortPosix, BreaksAndLineErrorsRaiseOnBreakAndOnError)
{
    TFakePosixSerialSys sys;
    sys.AddTty("/dev/ttyS0");
    TSerialPortMap map;
    map.SetPath(1, "/dev/ttyS0");
    TPosixSerialPorts ports(sys, map);
    TComPort port(&ports);
    port.SetEvents({evBreak, evError});
    std::vector<std::string> raised;
    port.OnBreak = [&](void*) { raised.push_back("Break"); };
    port.OnError = [&](void*) { raised.push_back("Error"); };
    port.Open();
    // Each count is changed only once the watcher sits in a timed poll, so each change is taken on
    // its own and raises exactly one event.
    ASSERT_TRUE(sys.WaitFor([](TFakePosixSerialSys& s) { return s.timedPollers == 1; }));
    sys.Change("/dev/ttyS0", [](TFakeTty& t) { ++t.counts.brk; });
    ASSERT_TRUE(PumpUntil([&] { return raised.size() == 1; }));
    ASSERT_TRUE(sys.WaitFor([](TFakePosixSerialSys& s) { return s.timedPollers == 1; }));
    sys.Change("/dev/ttyS0", [](TFakeTty& t) { ++t.counts.parity; });
    ASSERT_TRUE(PumpUntil([&] { return raised.size() == 2; }));
    EXPECT_EQ(raised, (std::vector<std::string>{"Break", "Error"}));
    port.Close();
    // With only break and error asked for, the watcher never made a modem-line wait.
    EXPECT_EQ(sys.modemWaitCalls, 0);
}

} // namespace

#endif
