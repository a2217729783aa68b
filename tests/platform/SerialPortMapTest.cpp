/*
 * Checks the table that maps COM port numbers to device paths: the built-in defaults, the strict
 * parsing of "COMn" names, and the user's lines that override single entries. Apply returns a
 * bounded list of messages about bad lines. FromFile reads the table from a file and falls back to
 * the defaults, with one message, when the file is missing, unusual or too large. The last tests
 * pin where that file lives: beside the settings, under XDG_CONFIG_HOME or HOME, or under the
 * account's home from the password database.
 */
#include "platform/serial/TSerialPortMap.h"

#include "platform/settings/TFileSettingsStore.h"
#include "platform/settings/SettingsStore.h"
#include "platform/files/UserConfigFolder.h"
#include "tests/platform/HostileFiles.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

TEST(SerialPortMap, DefaultTable)
{
    // Ports 1–4 map to ttyS0–3, 5–10 to ttyUSB0–5 and 11–16 to ttyACM0–5; for example, port 10
    // gives 10 − 5 = 5, so ttyUSB5. Ports outside 1..16 give an empty path.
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
    // Only uppercase "COM" followed by 1 to 16, with no leading zero and nothing after the digits,
    // gives a number; every other name gives 0.
    const struct {
        const char* name;
        int port;
    } table[] = {{"COM1", 1},  {"COM9", 9}, {"COM10", 10}, {"COM16", 16}, {"COM0", 0},   {"COM17", 0},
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
                                    "COM16=/dev/ttyUSB9\n"
                                    "COM4=");
    EXPECT_EQ(map.Path(3), "/dev/serial/by-id/usb-FTDI_A1-if00-port0");
    EXPECT_EQ(map.Path(16), "/dev/ttyUSB9");
    // A port named without a usable path is absent, not its default.
    EXPECT_EQ(map.Path(2), "");
    EXPECT_EQ(map.Path(4), "");
    EXPECT_EQ(map.Path(1), "/dev/ttyS0"); // untouched
    // Three problem lines are described, then the fourth (COM4=) is only counted in the closing "1
    // more" message.
    ASSERT_EQ(messages.size(), 4u) << "at most a few messages, then a count";
    EXPECT_NE(messages[3].find("1 more"), std::string::npos) << messages[3];
    EXPECT_NE(messages[0].find("line 4"), std::string::npos);
    EXPECT_NE(messages[1].find("line 5"), std::string::npos);
    EXPECT_NE(messages[1].find("COM2 is left out"), std::string::npos) << messages[1];
    EXPECT_NE(messages[2].find("just text"), std::string::npos);
}

TEST(SerialPortMap, AByteOrderMarkIsSkippedAndJunkGivesAFewMessages)
{
    TSerialPortMap map;
    // A UTF-8 byte order mark before the first line is not treated as part of the name "COM1".
    EXPECT_TRUE(map.Apply("\xEF\xBB\xBF"
                          "COM1=/dev/ttyUSB7\n")
                    .empty());
    EXPECT_EQ(map.Path(1), "/dev/ttyUSB7");

    std::string junk;
    for (int i = 0; i < 5000; ++i)
        junk += "junk " + std::to_string(i) + std::string(200, '#') + "\n";
    const auto messages = map.Apply(junk);
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(TSerialPortMap::MaxLineMessages) + 1);
    EXPECT_NE(messages[0].find("line 1 "), std::string::npos);
    EXPECT_LT(messages[0].size(), 200u); // a long line is shown shortened
    // Each junk line gets a message until the limit is reached; the rest are summed up in one
    // closing count.
    EXPECT_EQ(messages.back(), std::to_string(5000 - TSerialPortMap::MaxLineMessages) + " more lines ignored");
}

#ifndef _WIN32
// Each test gets its own temporary folder, so the map file starts out absent.
class SerialPortMapFileTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder.Path() / "piececount-ports.conf"; }
    TTempFolder folder;
};

TEST_F(SerialPortMapFileTest, ReadsARegularFile)
{
    std::vector<std::string> messages;
    EXPECT_EQ(TSerialPortMap::FromFile(File(), &messages).Path(1), "/dev/ttyS0"); // no file yet
    EXPECT_TRUE(messages.empty());
    WriteWholeFile(File(), "COM1=/dev/ttyUSB3\nbad\n");
    const TSerialPortMap map = TSerialPortMap::FromFile(File(), &messages);
    EXPECT_EQ(map.Path(1), "/dev/ttyUSB3");
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 is a starts-with test: the message must begin with the file's path and
    // the line number.
    EXPECT_EQ(messages[0].rfind(File().string() + ": line 2", 0), 0u);
}

// A pipe, an endless device, a folder or a file far too large in the map's
// place: the default table and a single message, at once.
TEST_F(SerialPortMapFileTest, AnythingButASmallRegularFileGivesTheDefaultTable)
{
    for (const THostile kind : AllHostile) {
        SCOPED_TRACE(Name(kind));
        const THostileFile hostile(File(), kind);
        std::vector<std::string> messages;
        EXPECT_EQ(TSerialPortMap::FromFile(File(), &messages).Path(1), "/dev/ttyS0");
        EXPECT_EQ(messages.size(), 1u);
        // The peer's data is still waiting in the pipe, so FromFile rejected the FIFO without
        // reading from it.
        if (kind == THostile::FifoWithPeer) {
            EXPECT_EQ(hostile.Pending(), PipeData);
        }
    }
    // A valid first line does not help: a file over the size limit is refused as a whole and the
    // defaults stay.
    WriteWholeFile(File(), "COM1=/dev/ttyUSB3\n" + std::string(10 * 1024 * 1024, 'x'));
    std::vector<std::string> messages;
    EXPECT_EQ(TSerialPortMap::FromFile(File(), &messages).Path(1), "/dev/ttyS0");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("larger than"), std::string::npos);
}

// Sets an environment variable, or unsets it for nullptr, until the object goes.
class TScopedEnv {
public:
    // name_ only keeps the pointer, so the name must outlive the object; the string literals used
    // here do.
    TScopedEnv(const char* name, const char* value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores the value saved at construction, or unsets the variable if it had none, so later
    // tests see the environment unchanged.
    ~TScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The port map lies beside the settings, found by the same rule, also when
// HOME is not set (a service, a cron job): then the account's home folder
// counts.
TEST(SerialPortMap, LiesInTheFolderOfTheSettingsWhateverTheEnvironment)
{
    // The account's home directory from the password database is the expected fallback when HOME
    // is unset or empty.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::filesystem::path accountHome = account->pw_dir;
    const struct {
        const char* xdg;
        const char* home;
        std::filesystem::path folder;
    } cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg"},
        {nullptr, "/home/u", "/home/u/.config"},
        {nullptr, nullptr, accountHome / ".config"},
        {nullptr, "", accountHome / ".config"},
        {"/x/cfg", nullptr, "/x/cfg"},
    };
    // The order of precedence is XDG_CONFIG_HOME, then HOME/.config, then the account
    // home/.config; an empty HOME counts as unset.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)"));
        const TScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        const TScopedEnv home("HOME", c.home);
        EXPECT_EQ(TSerialPortMap::UserConfigPath(), c.folder / "piececount-ports.conf");
        const auto settings = CreateSettingsStore();
        const auto* files = dynamic_cast<TFileSettingsStore*>(settings.get());
        ASSERT_NE(files, nullptr);
        // The settings store must resolve a key into the same folder as the port map, which is
        // what keeps the two files side by side.
        EXPECT_EQ(files->FileOfKey("\\Software\\count"), c.folder / "count.conf");
    }
}

TEST(SerialPortMap, ReadsTheCurrentUsersFile)
{
    TTempFolder folder;
    // Pointing XDG_CONFIG_HOME at a temporary folder makes ForCurrentUser read the test's file
    // instead of the real user's.
    const TScopedEnv xdg("XDG_CONFIG_HOME", folder.Path().c_str());
    WriteWholeFile(folder.Path() / "piececount-ports.conf", "COM2=/dev/ttyUSB4\n");
    EXPECT_EQ(TSerialPortMap::ForCurrentUser().Path(2), "/dev/ttyUSB4");
}
#endif

} // namespace
