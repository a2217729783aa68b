#include "comms/TComPort.h"
#include "platform/LastErrorText.h"
#include "platform/SerialDevice.h"

#include <gtest/gtest.h>

#include <windows.h>
#undef SetPort // the printer API's macro would rename TComPort::SetPort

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
