/*
 * Windows versions: attach missing streams to the parent's console, and switch stdout to binary.
 */
#include "platform/desktop/ParentConsole.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

void UseParentConsole()
{
    const auto missing = [](DWORD which) {
        const HANDLE h = GetStdHandle(which);
        return h == nullptr || h == INVALID_HANDLE_VALUE;
    };
    const bool out = missing(STD_OUTPUT_HANDLE);
    const bool err = missing(STD_ERROR_HANDLE);
    // Nothing happens when both streams exist, or when the parent has no console to attach.
    if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    FILE* ignored = nullptr;
    if (out)
        freopen_s(&ignored, "CONOUT$", "w", stdout);
    if (err)
        freopen_s(&ignored, "CONOUT$", "w", stderr);
}

void UseBinaryStandardOutput()
{
    // Flushed first, so buffered text is written in the old mode.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}
