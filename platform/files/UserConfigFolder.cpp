/*
 * Picks the configuration folder: an absolute XDG_CONFIG_HOME first, then <home>/.config, else an
 * empty path.
 */
#include "platform/files/UserConfigFolder.h"

std::filesystem::path ConfigFolderFor(const char* xdgConfigHome, const char* home)
{
    // Only a leading '/' counts as absolute, so an empty or relative value falls through to the
    // home folder.
    if (xdgConfigHome != nullptr && *xdgConfigHome == '/')
        return xdgConfigHome;
    if (home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".config";
    return {};
}
