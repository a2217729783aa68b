/*
 * Checks TSingleInstance on Windows. The first object to Acquire a name gets First, and later ones
 * with that name in any letter case get Running until the first is destroyed. A Running copy can
 * signal the first through the event that RaiseRequests returns.
 */
#include "platform/desktop/TSingleInstance.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

using R = TSingleInstance::TResult;

TEST(SingleInstanceWin32, OneCopyPerNameWhateverItsCase)
{
    auto first = std::make_unique<TSingleInstance>("Count-Test");
    ASSERT_EQ(first->Acquire(), R::First);
    TSingleInstance second("count-test");
    EXPECT_EQ(second.Acquire(), R::Running) << "names of files compare without case";
    TSingleInstance renamed("count-test2");
    EXPECT_EQ(renamed.Acquire(), R::First);
    first.reset();
    TSingleInstance third("count-test");
    EXPECT_EQ(third.Acquire(), R::First);
}

TEST(SingleInstanceWin32, ALaterStartSignalsTheRunningCopy)
{
    TSingleInstance first("raise-test");
    ASSERT_EQ(first.Acquire(), R::First);
    const auto event = reinterpret_cast<HANDLE>(first.RaiseRequests());
    ASSERT_NE(event, nullptr);
    // Nobody has asked yet, so a wait with zero timeout times out.
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    TSingleInstance second("raise-test");
    ASSERT_EQ(second.Acquire(), R::Running);
    EXPECT_TRUE(second.AskToRaise());
    EXPECT_EQ(::WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "one request, taken once";
}
