#include "platform/UserDataFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

using TEnvironment = std::map<std::string, fs::path>;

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
#endif

TEST(UserDataFolder, TheProcessEnvironmentGivesAnAbsoluteFolderOrNone)
{
    const fs::path folder = UserDataFolder();
    EXPECT_TRUE(folder.empty() || folder.is_absolute()) << folder;
}

} // namespace
