#include "platform/desktop/TSingleInstance.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using R = TSingleInstance::TResult;

class SingleInstanceTest : public ::testing::Test {
protected:
    std::string Dir() const { return dir.Path().string(); }
    TTempFolder dir;
};

TEST_F(SingleInstanceTest, OneCopyPerNameUntilItEnds)
{
    auto first = std::make_unique<TSingleInstance>("count", Dir());
    ASSERT_EQ(first->Acquire(), R::First);
    TSingleInstance second("count", Dir());
    EXPECT_EQ(second.Acquire(), R::Running);
    TSingleInstance renamed("count2", Dir());
    EXPECT_EQ(renamed.Acquire(), R::First) << "a renamed copy is another program";
    first.reset();
    TSingleInstance third("count", Dir());
    EXPECT_EQ(third.Acquire(), R::First);
}

TEST_F(SingleInstanceTest, AKilledCopyLeavesNoStaleLock)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TSingleInstance held("count", Dir());
        if (held.Acquire() == R::First)
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child held the lock when it was killed";
    TSingleInstance next("count", Dir());
    EXPECT_EQ(next.Acquire(), R::First);
}

TEST_F(SingleInstanceTest, ALaterStartAsksTheRunningCopyToComeForward)
{
    TSingleInstance first("count", Dir());
    ASSERT_EQ(first.Acquire(), R::First);
    ASSERT_GT(first.RaiseRequests(), 0);
    EXPECT_FALSE(first.TakeRaiseRequests());

    TSingleInstance second("count", Dir());
    ASSERT_EQ(second.Acquire(), R::Running);
    EXPECT_TRUE(second.AskToRaise());
    pollfd p{static_cast<int>(first.RaiseRequests()), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    EXPECT_TRUE(first.TakeRaiseRequests());
    EXPECT_FALSE(first.TakeRaiseRequests());
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the channel is quiet again, with no end of file";
}

TEST_F(SingleInstanceTest, NoLockMeansRunAnyway)
{
    TSingleInstance missing("count", Dir() + "/no/such/folder");
    EXPECT_EQ(missing.Acquire(), R::Unavailable);
    EXPECT_NE(missing.Problem().find("no/such/folder"), std::string::npos) << missing.Problem();
    EXPECT_FALSE(missing.AskToRaise());
}
