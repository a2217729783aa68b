/*
 * Runs every registered Google Test test after calling UseBinaryStdout.
 */
#include "tests/BinaryStdout.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    UseBinaryStdout();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
