#include "platform/files/HomeFolder.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

const char* UserHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return home;
    const passwd* account = getpwuid(getuid());
    return account != nullptr ? account->pw_dir : nullptr;
}
