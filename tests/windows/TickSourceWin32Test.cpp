/*
 * Checks that TSystemTickSource's reading falls between two GetTickCount calls; unsigned
 * differences let a counter wrap still pass.
 */
#include "platform/time/TickSource.h"

#include <gtest/gtest.h>

#include <windows.h>

TEST(TickSourceWin32, SystemTicksAreTheSystemsTickCount)
{
    TSystemTickSource s;
    const DWORD before = ::GetTickCount();
    const std::uint32_t t = s.GetTickCount();
    const DWORD after = ::GetTickCount();
    EXPECT_LE(t - before, after - before);
}
