#include "comms/ComPortProbe.h"
#include "platform/FakeSerialDevice.h"

#include <gtest/gtest.h>

namespace {

TEST(ComPortProbe, FindsThePortsThatOpenAndAreSerialLines)
{
    TFakeSerialPorts ports;
    auto com1 = ports.Add("COM1");
    auto com3 = ports.Add("COM3");
    ports.Add("COM5")->SetSerialLine(false); // a name without a UART behind it
    ports.Add("COM6")->FailOpen("Access is denied.\r\n");

    const TComPortProbe found = ProbeComPorts(ports);
    EXPECT_EQ(found.Found, 0x0005);
    EXPECT_EQ(found.Highest, 3);
    EXPECT_EQ(ports.OpenAttempts().size(), 16u);
    EXPECT_FALSE(com1->IsOpen()); // closed again at once
    EXPECT_FALSE(com3->IsOpen());
    EXPECT_EQ(com1->Opens(), 1);
}

TEST(ComPortProbe, NoPorts)
{
    TFakeSerialPorts ports;
    const TComPortProbe found = ProbeComPorts(ports);
    EXPECT_EQ(found.Found, 0);
    EXPECT_EQ(found.Highest, 0);
}

TEST(ComPortProbe, Com16IsTheTopBit)
{
    TFakeSerialPorts ports;
    ports.Add("COM16");
    const TComPortProbe found = ProbeComPorts(ports);
    EXPECT_EQ(found.Found, 0x8000);
    EXPECT_EQ(found.Highest, 16);
}

} // namespace

#ifdef __linux__
#include "tests/platform/FakePosixSerialSys.h"

namespace {

TEST(ComPortProbe, OnLinuxThroughThePortMap)
{
    TFakePosixSerialSys sys;
    TFakeTty noUart;
    noUart.uartType = PORT_UNKNOWN;
    sys.AddTty("/dev/ttyS0");
    sys.AddTty("/dev/ttyS1", noUart); // a placeholder the kernel keeps
    sys.AddTty("/dev/ttyUSB0");
    TSerialPortMap map;
    map.SetPath(3, "/dev/ttyUSB0");
    map.SetPath(5, "/dev/ttyUSB7"); // absent
    TPosixSerialPorts ports(sys, map);

    const TComPortProbe found = ProbeComPorts(ports);
    EXPECT_EQ(found.Found, 0x0005);
    EXPECT_EQ(found.Highest, 3);
    EXPECT_EQ(sys.Tty("/dev/ttyS0").log.back(), "close");
    EXPECT_EQ(sys.Tty("/dev/ttyUSB0").log.back(), "close");
}

} // namespace
#endif
