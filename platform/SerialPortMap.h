#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Which device file each port number COM1..COM16 names on Linux and other
// POSIX systems. The default table:
//   COM1..COM4   /dev/ttyS0 .. /dev/ttyS3     (on-board and PCI UARTs)
//   COM5..COM10  /dev/ttyUSB0 .. /dev/ttyUSB5 (USB serial adapters)
//   COM11..COM16 /dev/ttyACM0 .. /dev/ttyACM5 (USB modem-class adapters)
// A user file (see UserConfigPath) overrides single entries with lines
//   COM3=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1234-if00-port0
// Blank lines and lines starting with '#' are ignored. A by-id path keeps
// naming the same adapter whatever order the adapters were plugged in.
class TSerialPortMap {
public:
    static constexpr int kPortCount = 16;

    TSerialPortMap(); // the default table

    // The device path of port n (1..16); empty for any other n.
    const std::string& Path(int port) const;
    void SetPath(int port, std::string path);

    // Applies the lines of a user file. Returns one message per line it had
    // to ignore (unknown port, relative path, no '='), naming the line.
    std::vector<std::string> Apply(std::string_view text);

    // ${XDG_CONFIG_HOME:-$HOME/.config}/piececount-ports.conf; empty when
    // neither variable is set. The arguments are the variables' values or
    // null.
    static std::string UserConfigPath(const char* xdgConfigHome, const char* home);

    // The default table with the current user's file applied; messages
    // about ignored lines go to `messages` when given.
    static TSerialPortMap ForCurrentUser(std::vector<std::string>* messages = nullptr);

    // The port number of a name "COM1".."COM16"; 0 for anything else.
    static int PortNumber(std::string_view name);

private:
    std::array<std::string, kPortCount> paths_;
};
