#include "comms/QtHandOverChannel.h"
#include "tests/BinaryStdout.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    UseBinaryStdout();
    // Tests never need a display; they run the same on a desktop and on CI.
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallQtHandOverChannel();
    return RUN_ALL_TESTS();
}
