#include "comms/HandOverChannel.h"
#include "comms/TComPort.h"
#include "platform/LastErrorText.h"
#include "platform/serial/SerialDevice.h"

#include <gtest/gtest.h>

#include <windows.h>
#undef SetPort // the printer API's macro would rename TComPort::SetPort

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

// A port name the system does not know, looked for from COM16 down, so that
// no device of the machine is ever opened. Empty when all sixteen exist.
std::string MissingPort()
{
    for (int n = 16; n >= 1; --n) {
        const std::string name = "COM" + std::to_string(n);
        char target[512];
        if (QueryDosDeviceA(name.c_str(), target, sizeof target) == 0 && GetLastError() == ERROR_FILE_NOT_FOUND)
            return name;
    }
    return {};
}

TEST(SerialPortsWin32, AMissingPortFailsWithTheSystemsText)
{
    const std::string port = MissingPort();
    if (port.empty())
        GTEST_SKIP() << "COM1 to COM16 all exist here";
    ISerialPorts& ports = SystemSerialPorts();
    EXPECT_EQ(ports.Open(port), nullptr) << port;
    const std::string text = ports.LastErrorText();
    EXPECT_EQ(text, ErrorCodeText(ERROR_FILE_NOT_FOUND)) << port;
    EXPECT_NE(text, std::to_string(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(text.empty());
}

TEST(SerialPortsWin32, TheComponentRaisesEComHandleForAMissingPort)
{
    const std::string port = MissingPort();
    if (port.empty())
        GTEST_SKIP() << "COM1 to COM16 all exist here";
    TComPort com; // on the system's ports
    com.SetPort(static_cast<std::uint8_t>(std::stoi(port.substr(3))));
    try {
        com.Open();
        ADD_FAILURE() << port << " opened";
    } catch (const EComHandle& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to open com port: " + ErrorCodeText(ERROR_FILE_NOT_FOUND));
    }
    EXPECT_FALSE(com.Connected());
}

// Without an event loop (the Qt-free build) the watcher's hand-overs are left
// pending; closing the port serves them.
class PendingHandOver final : public IHandOverChannel {
public:
    void Post() override {}
};

// Installs a channel for the watchers unless the program's is there, and
// puts the previous one back.
class HandOverForTest {
public:
    HandOverForTest()
        : previous_(HandOverChannelFactory())
    {
        if (!previous_)
            SetHandOverChannelFactory([](std::function<void()>) { return std::make_unique<PendingHandOver>(); });
    }
    ~HandOverForTest() { SetHandOverChannelFactory(previous_); }
    HandOverForTest(const HandOverForTest&) = delete;
    HandOverForTest& operator=(const HandOverForTest&) = delete;

private:
    THandOverChannelFactory previous_;
};

// A port that the harness (serial-over-pty) maps to a pseudo-terminal through
// Wine's port table, named by PIECECOUNT_TEST_COM_PORT; skipped elsewhere. The
// harness then reads the pseudo-terminal's settings: 19200 baud, two stop
// bits, parity checked (a pseudo-terminal keeps 8 bits without parity).
TEST(SerialPortsWin32, AMappedPortOpensTakesItsLineSettingsAndCloses)
{
    const char* mapped = std::getenv("PIECECOUNT_TEST_COM_PORT");
    if (!mapped)
        GTEST_SKIP() << "no port mapped for this test";
    const std::string port = mapped;

    // The component, with its own settings and its watcher thread.
    HandOverForTest handOver;
    TComPort com;
    com.SetPort(static_cast<std::uint8_t>(std::stoi(port.substr(3))));
    try {
        com.Open();
    } catch (const std::exception& e) {
        FAIL() << port << ": " << e.what();
    }
    EXPECT_TRUE(com.Connected());
    com.Close();
    EXPECT_FALSE(com.Connected());

    // The device layer, call by call.
    std::unique_ptr<ISerialDevice> device = SystemSerialPorts().Open(port);
    ASSERT_NE(device, nullptr) << SystemSerialPorts().LastErrorText();
    TDcb dcb;
    dcb.BaudRate = 19200;
    dcb.fBinary = true;
    dcb.fParity = true;
    dcb.fDtrControl = kDtrControlEnable;
    dcb.XonLim = 256;
    dcb.XoffLim = 1;
    dcb.ByteSize = 7;
    dcb.Parity = 2;
    dcb.StopBits = 2;
    dcb.XonChar = 17;
    dcb.XoffChar = 19;
    EXPECT_TRUE(device->SetCommState(dcb)) << device->LastErrorText();
    TCommTimeouts timeouts;
    EXPECT_TRUE(device->GetCommTimeouts(timeouts)) << device->LastErrorText();
    timeouts.ReadIntervalTimeout = 0xFFFFFFFFu;
    timeouts.WriteTotalTimeoutMultiplier = 1000;
    timeouts.WriteTotalTimeoutConstant = 1500;
    EXPECT_TRUE(device->SetCommTimeouts(timeouts)) << device->LastErrorText();
    TCommTimeouts back;
    EXPECT_TRUE(device->GetCommTimeouts(back)) << device->LastErrorText();
    EXPECT_EQ(back, timeouts);
    EXPECT_TRUE(device->SetupComm(1024, 1024)) << device->LastErrorText();
    EXPECT_TRUE(device->SetCommMask(SerialEvent::Dsr)) << device->LastErrorText();
    EXPECT_TRUE(device->PurgeComm(PURGE_RXCLEAR_FLAG | PURGE_TXCLEAR_FLAG)) << device->LastErrorText();
    EXPECT_EQ(device->InQueCount(), 0);
    // Reported, not asserted: a pseudo-terminal has no modem lines.
    std::printf("%s: modem status 0x%02x, serial line: %s\n", port.c_str(), device->ModemStatus(),
                device->IsSerialLine() ? "yes" : "no");
    device.reset(); // closes
    // Closed means free: it opens again.
    EXPECT_NE(SystemSerialPorts().Open(port), nullptr) << SystemSerialPorts().LastErrorText();
}

TEST(LastErrorText, TheSystemsTextOrElseTheCodeInDecimal)
{
    EXPECT_NE(ErrorCodeText(ERROR_ACCESS_DENIED), std::to_string(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(ErrorCodeText(ERROR_ACCESS_DENIED).empty());
    // No system text exists for these codes.
    EXPECT_EQ(ErrorCodeText(0x2000FFFFu), "536936447");
    EXPECT_EQ(ErrorCodeText(0xFFFFFFFFu), "4294967295");
}

TEST(LastErrorText, ReadsTheThreadsLastError)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(LastErrorText(), ErrorCodeText(ERROR_FILE_NOT_FOUND));
    SetLastError(0x2000FFFFu);
    EXPECT_EQ(LastErrorText(), "536936447");
}

} // namespace
