#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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
// Blank lines and lines starting with '#' are ignored, and so is a UTF-8
// byte-order mark at the start. A by-id path keeps naming the same adapter
// whatever order the adapters were plugged in.
class TSerialPortMap {
public:
    static constexpr int kPortCount = 16;

    TSerialPortMap(); // the default table

    // The device path of port n (1..16); empty for any other n.
    const std::string& Path(int port) const;
    void SetPath(int port, std::string path);

    // Applies the lines of a user file. Returns a message for each of the
    // first MaxLineMessages lines it had to ignore (unknown port, relative
    // path, no '='), naming the line, and one more that counts the rest.
    std::vector<std::string> Apply(std::string_view text);
    static constexpr int MaxLineMessages = 3;

    // The user's file: piececount-ports.conf in the folder of the settings
    // (UserConfigFolder); empty when that is not known.
    static std::filesystem::path UserConfigPath();

    // The default table with the lines of `file` applied. Only a regular file
    // of at most MaxFileSize bytes is read; anything else gives the default
    // table and one message. Messages go to `messages` when given, each
    // beginning with the file's path.
    static TSerialPortMap FromFile(const std::filesystem::path& file, std::vector<std::string>* messages = nullptr);
    static constexpr std::uintmax_t MaxFileSize = std::uintmax_t{64} * 1024;

    // FromFile(UserConfigPath()).
    static TSerialPortMap ForCurrentUser(std::vector<std::string>* messages = nullptr);

    // The port number of a name "COM1".."COM16"; 0 for anything else.
    static int PortNumber(std::string_view name);

private:
    std::array<std::string, kPortCount> paths_;
};
