#include "platform/UserDataFolder.h"

#include <cstdlib>
#include <string_view>

#include <pwd.h>
#include <unistd.h>

std::filesystem::path UserDataFolder(const TGetEnvironment& environment)
{
    const std::optional<std::filesystem::path> xdg = environment("XDG_DATA_HOME");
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
        const char* value = std::getenv(name);
        // A program started without HOME (by a service, cron, a bare
        // environment) still has the user's home folder in the user database.
        if ((value == nullptr || *value == '\0') && std::string_view(name) == "HOME") {
            const passwd* account = getpwuid(getuid());
            value = account != nullptr ? account->pw_dir : nullptr;
        }
        if (value)
            return std::filesystem::path(value);
        return std::nullopt;
    });
}
