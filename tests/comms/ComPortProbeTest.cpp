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
