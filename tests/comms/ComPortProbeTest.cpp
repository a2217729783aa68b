#include "comms/TComPortProbe.h"
#include "tests/fakes/FakeSerialDevice.h"

#include <gtest/gtest.h>

namespace {

TEST(ComPortProbe, FindsThePortsThatAreThereWithoutOpeningAny)
{
    TFakeSerialPorts ports;
    auto com1 = ports.Add("COM1");
    ports.Add("COM3");
    ports.Add("COM5")->SetSerialLine(false);              // a name without a UART behind it
    ports.Add("COM6")->FailOpen("Access is denied.\r\n"); // there, but not ours to open
    ports.Add("COM16");

    const TComPortProbe found = ProbeComPorts(ports);
    EXPECT_EQ(found.Found, 0x8025);
    EXPECT_EQ(found.Highest, 16);
    EXPECT_TRUE(ports.OpenAttempts().empty()) << "opening raises DTR and RTS";
    EXPECT_EQ(com1->Opens(), 0);
}

TEST(ComPortProbe, NoPorts)
{
    TFakeSerialPorts ports;
    const TComPortProbe found = ProbeComPorts(ports);
    EXPECT_EQ(found.Found, 0);
    EXPECT_EQ(found.Highest, 0);
}

} // namespace

#ifdef __linux__
#include "platform/serial/TPosixSerialPorts.h"
#include "tests/fakes/FakePosixSerialSys.h"
#include "tests/platform/TempFolder.h"

namespace {

// Nodes of our own: /dev/null is a character device that the probe may look
// at; nothing is ever opened.
TEST(ComPortProbe, OnLinuxAPortIsACharacterDeviceAndAFixedUartNeedsTheKernelsWord)
{
    TTempFolder dir;
    const auto d = dir.Path();
    std::filesystem::create_directories(d / "sys" / "ttyS0");
    std::filesystem::create_directories(d / "sys" / "ttyS1");
    WriteWholeFile(d / "sys" / "ttyS0" / "type", "4\n");
    WriteWholeFile(d / "sys" / "ttyS1" / "type", "0\n");
    std::filesystem::create_symlink("/dev/null", d / "ttyS0");
    std::filesystem::create_symlink("/dev/null", d / "ttyS1");
    std::filesystem::create_symlink("/dev/null", d / "ttyS2"); // the kernel says nothing of it
    std::filesystem::create_symlink("/dev/null", d / "usb-adapter");
    std::filesystem::create_symlink(d / "gone", d / "dangling");
    WriteWholeFile(d / "plain", "not a device");

    struct Case {
        int port;
        const char* node;
        bool found;
    } cases[] = {
        {1, "ttyS0", true},       // a UART the kernel reports
        {2, "ttyS1", false},      // a placeholder name: type 0
        {3, "ttyS2", false},      // no word from the kernel
        {4, "usb-adapter", true}, // any character device, e.g. from the map
        {5, "dangling", false},   // a link to nothing
        {6, "plain", false},      // a regular file
        {7, "missing", false},
    };
    TSerialPortMap map;
    for (int n = 1; n <= 16; ++n)
        map.SetPath(n, (d / "none").string());
    for (const Case& c : cases)
        map.SetPath(c.port, (d / c.node).string());
    TFakePosixSerialSys sys;
    TPosixSerialPorts ports(sys, map, (d / "sys").string());

    for (const Case& c : cases)
        EXPECT_EQ(ports.Exists("COM" + std::to_string(c.port)), c.found) << c.node;
    const TComPortProbe found = ProbeComPorts(ports);
    EXPECT_EQ(found.Found, 0x0009);
    EXPECT_EQ(found.Highest, 4);
}

TEST(ComPortProbe, APortRefusedForPermissionSaysWhatToDo)
{
    TFakePosixSerialSys sys;
    TSerialPortMap map;
    map.SetPath(1, "/dev/ttyUSB9");
    sys.FailOpen("/dev/ttyUSB9", EACCES);
    TPosixSerialPorts ports(sys, map);
    EXPECT_EQ(ports.Open("COM1"), nullptr);
    EXPECT_NE(ports.LastErrorText().find("add your user to the group dialout"), std::string::npos)
        << ports.LastErrorText();
}

} // namespace
#endif
