#include "platform/SerialPortMap.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

TEST(SerialPortMap, DefaultTable)
{
    const TSerialPortMap map;
    EXPECT_EQ(map.Path(1), "/dev/ttyS0");
    EXPECT_EQ(map.Path(4), "/dev/ttyS3");
    EXPECT_EQ(map.Path(5), "/dev/ttyUSB0");
    EXPECT_EQ(map.Path(10), "/dev/ttyUSB5");
    EXPECT_EQ(map.Path(11), "/dev/ttyACM0");
    EXPECT_EQ(map.Path(16), "/dev/ttyACM5");
    EXPECT_EQ(map.Path(0), "");
    EXPECT_EQ(map.Path(17), "");
}

TEST(SerialPortMap, PortNames)
{
    const struct {
        const char* name;
        int port;
    } table[] = {{"COM1", 1}, {"COM9", 9}, {"COM10", 10}, {"COM16", 16}, {"COM0", 0},  {"COM17", 0},
                 {"COM01", 0}, {"com1", 0}, {"COM", 0},    {"COM1x", 0},  {"COM100", 0}, {"", 0}};
    for (const auto& row : table)
        EXPECT_EQ(TSerialPortMap::PortNumber(row.name), row.port) << row.name;
}

TEST(SerialPortMap, UserLinesOverrideSingleEntries)
{
    TSerialPortMap map;
    const auto messages = map.Apply("# my adapters\n"
                                    "COM3 = /dev/serial/by-id/usb-FTDI_A1-if00-port0\r\n"
                                    "\n"
                                    "COM17=/dev/ttyS9\n"
                                    "COM2=relative/path\n"
                                    "just text\n"
                                    "COM16=/dev/ttyUSB9");
    EXPECT_EQ(map.Path(3), "/dev/serial/by-id/usb-FTDI_A1-if00-port0");
    EXPECT_EQ(map.Path(16), "/dev/ttyUSB9");
    EXPECT_EQ(map.Path(2), "/dev/ttyS1"); // kept
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].find("line 4"), std::string::npos);
    EXPECT_NE(messages[1].find("line 5"), std::string::npos);
    EXPECT_NE(messages[2].find("just text"), std::string::npos);
}

TEST(SerialPortMap, UserFileLocation)
{
    EXPECT_EQ(TSerialPortMap::UserConfigPath("/x/cfg", "/home/u"), "/x/cfg/piececount-ports.conf");
    EXPECT_EQ(TSerialPortMap::UserConfigPath(nullptr, "/home/u"), "/home/u/.config/piececount-ports.conf");
    EXPECT_EQ(TSerialPortMap::UserConfigPath("", "/home/u"), "/home/u/.config/piececount-ports.conf");
    EXPECT_EQ(TSerialPortMap::UserConfigPath("relative", "/home/u"), "/home/u/.config/piececount-ports.conf");
    EXPECT_EQ(TSerialPortMap::UserConfigPath(nullptr, nullptr), "");
}

#ifndef _WIN32
TEST(SerialPortMap, ReadsTheCurrentUsersFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    const bool hadOld = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());

    std::vector<std::string> messages;
    EXPECT_EQ(TSerialPortMap::ForCurrentUser(&messages).Path(1), "/dev/ttyS0"); // no file yet
    std::ofstream(dir.path().toStdString() + "/piececount-ports.conf") << "COM1=/dev/ttyUSB3\nbad\n";
    const TSerialPortMap map = TSerialPortMap::ForCurrentUser(&messages);
    EXPECT_EQ(map.Path(1), "/dev/ttyUSB3");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("piececount-ports.conf: line 2"), std::string::npos);

    if (hadOld)
        qputenv("XDG_CONFIG_HOME", old);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
#endif

} // namespace
