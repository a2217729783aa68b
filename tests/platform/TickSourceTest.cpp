/*
 * Checks that tick differences from unsigned 32-bit subtraction stay right across the counter's
 * wrap, and that two system reads lie under a second apart.
 */
#include "tests/fakes/FakeTickSource.h"

#include <gtest/gtest.h>

TEST(TickSource, DifferencesSurviveTheWrapAround)
{
    FakeTickSource fake(0xFFFFFF00u);
    SetTicks(&fake);
    const std::uint32_t before = Ticks().GetTickCount();
    fake.Advance(0x200);
    // 0xFFFFFF00 plus 0x200 wraps to 0x100, and 0x100 minus 0xFFFFFF00 modulo 2^32 is again 0x200.
    EXPECT_EQ(Ticks().GetTickCount() - before, 0x200u);
    SetTicks(nullptr);
}

TEST(TickSource, SystemTicksDoNotGoBackwards)
{
    TSystemTickSource s;
    const std::uint32_t a = s.GetTickCount();
    const std::uint32_t b = s.GetTickCount();
    EXPECT_LT(b - a, 1000u);
}
