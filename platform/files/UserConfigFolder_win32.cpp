/*
 * On Windows the configuration folder is %APPDATA% itself, read through the wide environment; it
 * is empty when the variable is unset or empty.
 */
#include "platform/files/UserConfigFolder.h"

#include <cstdlib>

std::filesystem::path UserConfigFolder()
{
    const wchar_t* appData = _wgetenv(L"APPDATA");
    return appData != nullptr && *appData != L'\0' ? std::filesystem::path(appData) : std::filesystem::path();
}
