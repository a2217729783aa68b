/*
 * Works out the Linux data folder from an environment lookup passed in, so a caller can supply its
 * own values. The form without arguments answers HOME through UserHomeFolder and every other name
 * through getenv.
 */
#include "platform/files/UserDataFolder.h"

#include "platform/files/HomeFolder.h"

#include <cstdlib>
#include <string_view>

std::filesystem::path UserDataFolder(const TGetEnvironment& environment)
{
    const std::optional<std::filesystem::path> xdg = environment("XDG_DATA_HOME");
    // An empty XDG_DATA_HOME is not absolute, so it falls through just as a relative one does.
    if (xdg && xdg->is_absolute())
        return *xdg;
    const std::optional<std::filesystem::path> home = environment("HOME");
    if (home && !home->empty())
        return *home / ".local" / "share";
    return {};
}

std::filesystem::path UserDataFolder()
{
    return UserDataFolder([](const char* name) -> std::optional<std::filesystem::path> {
        // HOME is answered by UserHomeFolder, not getenv; a null from either becomes nullopt.
        const char* value = std::string_view(name) == "HOME" ? UserHomeFolder() : std::getenv(name);
        if (value)
            return std::filesystem::path(value);
        return std::nullopt;
    });
}
