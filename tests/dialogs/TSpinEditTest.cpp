/*
 * Checks TSpinEdit's bounds. SetValue and arrow steps clamp to SetMinValue..SetMaxValue, and equal
 * bounds, like the default 0..0, mean the whole int32 range. Value reads the text without clamping
 * and falls back to the lower bound when the text is no integer. Losing focus rewrites unreadable
 * or out-of-range text as the clamped value, and typing accepts only digits and signs.
 */
#include "dialogs/TSpinEdit.h"

#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

void Leave(TSpinEdit& spin)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&spin, &out);
}

// Sets the bounds to 0..100 and returns the field so a call can follow.
TSpinEdit* Percent(TSpinEdit& spin)
{
    spin.SetMinValue(0);
    spin.SetMaxValue(100);
    return &spin;
}

TEST(TSpinEdit, WrittenValuesStayWithinTheBounds)
{
    TSpinEdit spin;
    Percent(spin)->SetValue(150);
    EXPECT_EQ(spin.Text(), "100");
    spin.SetValue(-5);
    EXPECT_EQ(spin.Text(), "0");
    spin.SetValue(42);
    EXPECT_EQ(spin.Value(), 42);
}

TEST(TSpinEdit, EqualBoundsMeanTheFullRange)
{
    TSpinEdit spin; // 0..0
    for (std::int32_t v : {kMin, -1, 0, 16777217, kMax}) {
        spin.SetValue(v);
        EXPECT_EQ(spin.Value(), v);
    }
    // A step past kMax stays at kMax instead of wrapping to kMin, and the same holds at the
    // bottom.
    spin.stepBy(1); // at the top already: stays, no wrap-around
    EXPECT_EQ(spin.Value(), kMax);
    spin.SetValue(kMin);
    spin.stepBy(-1);
    EXPECT_EQ(spin.Value(), kMin);
}

TEST(TSpinEdit, ReadingGivesTheTextOrTheLowerBoundWithoutClamping)
{
    TSpinEdit spin;
    spin.SetMinValue(5);
    spin.SetMaxValue(10);
    spin.SetText("150");
    EXPECT_EQ(spin.Value(), 150);
    // "99999999999" exceeds int32, so like the other texts it reads as no number and gives the
    // lower bound 5.
    for (const char* notANumber : {"", "-", "+", "1-2", "--3", "99999999999"}) {
        spin.SetText(notANumber);
        EXPECT_EQ(spin.Value(), 5) << notANumber;
    }
}

TEST(TSpinEdit, LeavingTheFieldClampsWhatWasTyped)
{
    TSpinEdit spin;
    Percent(spin);
    spin.SetText("");
    QTest::keyClicks(&spin, "150");
    EXPECT_EQ(spin.Text(), "150");
    Leave(spin);
    EXPECT_EQ(spin.Text(), "100");

    spin.SetText("-");
    Leave(spin);
    EXPECT_EQ(spin.Text(), "0"); // shows what it reads as

    spin.SetText("0042");
    Leave(spin);
    EXPECT_EQ(spin.Text(), "0042"); // a number within the bounds stays as typed
}

TEST(TSpinEdit, OnlyDigitsAndSignsCanBeTyped)
{
    TSpinEdit spin;
    spin.SetText("");
    // Letters, the space and the dot are dropped, while minus signs are kept even inside the
    // number.
    QTest::keyClicks(&spin, "1a2 .x-3");
    EXPECT_EQ(spin.Text(), "12-3");
}

TEST(TSpinEdit, ArrowsStepWithinTheBounds)
{
    TSpinEdit spin;
    Percent(spin)->SetValue(99);
    // From 99 one Up reaches 100 and a second Up stays there. From 0 Down stays at 0 and Up gives
    // 1.
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 100);
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 100);
    spin.SetValue(0);
    QTest::keyClick(&spin, Qt::Key_Down);
    EXPECT_EQ(spin.Value(), 0);
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 1);
}

} // namespace
