#include "platform/FileSettingsStore.h"
#include "platform/SettingsStore.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace {

// $HOME, or the home folder of the user's account when HOME is not set.
const char* HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    const passwd* account = getpwuid(getuid());
    return account != nullptr ? account->pw_dir : nullptr;
}

} // namespace

std::unique_ptr<ISettingsStore> CreateSettingsStore()
{
    return std::make_unique<TFileSettingsStore>(
        TFileSettingsStore::ConfigFolder(std::getenv("XDG_CONFIG_HOME"), HomeFolder()));
}
