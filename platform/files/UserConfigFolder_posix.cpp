/*
 * Feeds the process's XDG_CONFIG_HOME and the folder from UserHomeFolder into ConfigFolderFor.
 */
#include "platform/files/UserConfigFolder.h"

#include "platform/files/HomeFolder.h"

#include <cstdlib>

std::filesystem::path UserConfigFolder()
{
    return ConfigFolderFor(std::getenv("XDG_CONFIG_HOME"), UserHomeFolder());
}
