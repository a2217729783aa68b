#include "platform/UserConfigFolder.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

std::filesystem::path UserConfigFolder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* account = getpwuid(getuid());
        home = account != nullptr ? account->pw_dir : nullptr;
    }
    return ConfigFolderFor(std::getenv("XDG_CONFIG_HOME"), home);
}
