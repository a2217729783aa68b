#include "platform/files/UserDataFolder.h"

#include <cstdlib>
#include <string>

std::filesystem::path UserDataFolder(const TGetEnvironment& environment)
{
    const std::optional<std::filesystem::path> local = environment("LOCALAPPDATA");
    if (local && local->is_absolute())
        return *local;
    return {};
}

std::filesystem::path UserDataFolder()
{
    // The wide environment, so that a user name outside the ANSI code page
    // survives.
    return UserDataFolder([](const char* name) -> std::optional<std::filesystem::path> {
        const std::wstring wide(name, name + std::char_traits<char>::length(name));
        if (const wchar_t* value = _wgetenv(wide.c_str()))
            return std::filesystem::path(value);
        return std::nullopt;
    });
}
