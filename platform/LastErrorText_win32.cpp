/*
 * Turns Win32 error codes into the system's message text, falling back to the decimal code.
 */
#include "platform/LastErrorText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

std::string ErrorCodeText(std::uint32_t code)
{
    char buf[255];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buf, sizeof buf, nullptr);
    // FormatMessageA returns 0 when it has no text or the text does not fit the 255-byte buffer.
    if (n == 0)
        return std::to_string(code);
    return std::string(buf, n);
}

std::string LastErrorText()
{
    return ErrorCodeText(GetLastError());
}
