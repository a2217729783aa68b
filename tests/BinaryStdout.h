#pragma once

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#endif

// On Windows the C runtime turns "\n" into "\r\n" on text-mode streams; CTest
// reads the test list from a test program's output and would take the "\r" as
// part of the test names. Elsewhere this does nothing.
inline void UseBinaryStdout()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}
