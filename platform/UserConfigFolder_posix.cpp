/*
 * Passes XDG_CONFIG_HOME, which may be null, and the user's home folder to ConfigFolderFor.
 */
#include "platform/UserConfigFolder.h"

#include "platform/HomeFolder.h"

#include <cstdlib>

std::filesystem::path UserConfigFolder()
{
    return ConfigFolderFor(std::getenv("XDG_CONFIG_HOME"), UserHomeFolder());
}
