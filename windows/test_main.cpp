#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    // The C runtime turns "\n" into "\r\n" on text-mode streams; CTest reads
    // the test list from this output and would take the "\r" as part of the
    // test names.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
