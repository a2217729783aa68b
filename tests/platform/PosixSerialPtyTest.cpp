/*
 * Runs the POSIX serial ports on a pseudo-terminal with the real system calls. The fixture opens a
 * pty master and maps COM1 to its slave path. The test opens COM1, checks that a second open is
 * refused, applies line settings with a non-standard rate, and waits for characters written from
 * the master side. It then stops a wait, purges the input, retires the waiter and releases the
 * device, after which COM1 opens again.
 */
#ifdef __linux__

// The real system calls on a pseudo-terminal the test makes for itself.

#include "platform/serial/TPosixSerialPorts.h"

#include <gtest/gtest.h>

#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <future>

namespace {

class PosixSerialPty : public ::testing::Test {
protected:
    int master = -1;
    TSerialPortMap map;

    void SetUp() override
    {
        // grantpt and unlockpt must succeed before the slave that ptsname names can be opened.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        map.SetPath(1, ptsname(master));
    }
    void TearDown() override { close(master); }
};

TEST_F(PosixSerialPty, OpensConfiguresAndWaitsForCharacters)
{
    TPosixSerialPorts ports(RealPosixSerialSys(), map);
    auto device = ports.Open("COM1");
    ASSERT_NE(device, nullptr) << ports.LastErrorText();
    // While the first device lives, a second open of the same port fails with the EBUSY text.
    EXPECT_EQ(ports.Open("COM1"), nullptr);
    EXPECT_EQ(ports.LastErrorText(), ErrnoText(EBUSY));
    EXPECT_TRUE(device->IsSerialLine());

    TDcb dcb;
    dcb.BaudRate = 28800; // through the arbitrary-rate interface
    dcb.ByteSize = 7;
    dcb.Parity = 2;
    dcb.fDtrControl = kDtrControlEnable;
    EXPECT_TRUE(device->SetCommState(dcb)) << device->LastErrorText();

    device->SetCommMask(SerialEvent::RxChar | SerialEvent::Dsr); // a pty has no modem lines
    auto waiter = device->CreateEventWaiter();
    auto result = std::async(std::launch::async, [&] {
        std::vector<TPortEvent> changes;
        const TWaitResult r = waiter->Wait(changes);
        // The events count only when the wait produced exactly one change; otherwise 0 is
        // returned, so a split report fails the comparison below.
        return std::make_pair(r, changes.size() == 1 ? changes[0].Events : 0u);
    });
    ASSERT_EQ(write(master, "abc", 3), 3);
    EXPECT_EQ(result.get(), std::make_pair(TWaitResult::Events, SerialEvent::RxChar));
    // The three bytes written on the master side are now waiting in the slave's input queue.
    EXPECT_EQ(device->InQueCount(), 3);

    auto stopped = std::async(std::launch::async, [&] {
        std::vector<TPortEvent> changes;
        return waiter->Wait(changes);
    });
    waiter->SignalStop();
    EXPECT_EQ(stopped.get(), TWaitResult::Stopped);
    EXPECT_TRUE(device->PurgeComm(PURGE_RXABORT_FLAG | PURGE_RXCLEAR_FLAG));
    EXPECT_EQ(device->InQueCount(), 0);
    waiter->Retire();
    device.reset();
    // Once the waiter is retired and the device is destroyed, the port can be opened again.
    EXPECT_NE(ports.Open("COM1"), nullptr); // released
}

} // namespace

#endif
