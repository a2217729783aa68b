#include "app/TOnlyCopy.h"

#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

// A second start says truthfully whether its request reached the running
// copy: not when the running copy's channel is gone.
TEST(OnlyCopy, ASecondStartKnowsWhetherItsRequestReachedTheFirst)
{
    TTempFolder dir;
    const std::string lockDir = dir.Path().string();
    TOnlyCopy first(QStringLiteral("/opt/line/count"), lockDir);
    ASSERT_FALSE(first.Second());
    {
        TOnlyCopy second(QStringLiteral("/usr/bin/count"), lockDir);
        EXPECT_TRUE(second.Second());
        EXPECT_TRUE(second.Raised());
    }
    ASSERT_EQ(::unlink((lockDir + "/count.raise").c_str()), 0);
    TOnlyCopy third(QStringLiteral("/usr/bin/count"), lockDir);
    EXPECT_TRUE(third.Second());
    EXPECT_FALSE(third.Raised());
}
