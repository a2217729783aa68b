/*
 * Tests where UserDataFolder puts the user's data, mostly through an injected environment lookup
 * so that each case is exact. On Windows the folder is LOCALAPPDATA when that is absolute.
 * Elsewhere it follows the XDG rule, with HOME/.local/share as the fallback. The no-argument form
 * reads the process environment and turns to the user database when HOME is unset or empty. Every
 * answer is either absolute or empty.
 */
#include "platform/files/UserDataFolder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

using TEnvironment = std::map<std::string, fs::path>;

// Any name absent from the map yields nullopt, so the map stands for the whole environment.
fs::path DataFolderWith(const TEnvironment& environment)
{
    return UserDataFolder([&](const char* name) -> std::optional<fs::path> {
        const auto found = environment.find(name);
        if (found == environment.end())
            return std::nullopt;
        return found->second;
    });
}

#ifdef _WIN32
TEST(UserDataFolder, IsLocalAppData)
{
    EXPECT_EQ(DataFolderWith({{"LOCALAPPDATA", "C:\\Users\\ann\\AppData\\Local"}}),
              fs::path("C:\\Users\\ann\\AppData\\Local"));
    // A relative value is not accepted and no other variable is tried, so the result is empty.
    EXPECT_EQ(DataFolderWith({{"LOCALAPPDATA", "relative"}}), fs::path());
    EXPECT_EQ(DataFolderWith({{"HOME", "C:\\Users\\ann"}}), fs::path());
}
#else
TEST(UserDataFolder, FollowsTheXdgRule)
{
    struct Case {
        TEnvironment environment;
        fs::path folder;
    };
    // An empty or relative XDG_DATA_HOME counts as unset; with no usable HOME the injected lookup
    // gives an empty path rather than asking the user database.
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/data/ann"}, {"HOME", "/home/ann"}}, "/data/ann"},
        {{{"HOME", "/home/ann"}}, "/home/ann/.local/share"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}}, "/home/ann/.local/share"},
        {{{"XDG_DATA_HOME", "relative/data"}, {"HOME", "/home/ann"}}, "/home/ann/.local/share"},
        {{{"HOME", ""}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFolderWith(c.environment), c.folder) << c.folder;
}

// Started without HOME (a service, cron, env -i), the program still finds the
// user's data folder, so a protocol that cannot lie beside a program in a
// read-only folder is not lost.
TEST(UserDataFolder, WithoutHomeTheUserDatabaseGivesTheHomeFolder)
{
    const passwd* account = getpwuid(getuid());
    if (account == nullptr || account->pw_dir == nullptr || account->pw_dir[0] != '/')
        GTEST_SKIP() << "this user has no home folder in the user database";
    const std::string expected = (fs::path(account->pw_dir) / ".local" / "share").string();
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Copied into strings because the pointers getenv returned may not survive the setenv and
    // unsetenv calls below.
    const std::string savedHome = home ? home : "", savedXdg = xdg ? xdg : "";
    unsetenv("XDG_DATA_HOME");
    // Both an unset and an empty HOME must lead to the folder from the user database.
    for (const bool empty : {false, true}) {
        if (empty)
            setenv("HOME", "", 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(UserDataFolder(), fs::path(expected)) << (empty ? "HOME empty" : "HOME unset");
    }
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
    if (xdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}
#endif

TEST(UserDataFolder, TheProcessEnvironmentGivesAnAbsoluteFolderOrNone)
{
    const fs::path folder = UserDataFolder();
    // Runs against the real process environment, whatever it holds.
    EXPECT_TRUE(folder.empty() || folder.is_absolute()) << folder;
}

} // namespace
