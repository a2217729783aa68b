#include "comms/QtHandOverChannel.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#endif

int main(int argc, char** argv)
{
#ifdef _WIN32
    // The C runtime turns "\n" into "\r\n" on text-mode streams; CTest reads
    // the test list from this output and would take the "\r" as part of the
    // test names.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    // Tests never need a display; they run the same on a desktop and on CI.
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallQtHandOverChannel();
    return RUN_ALL_TESTS();
}
