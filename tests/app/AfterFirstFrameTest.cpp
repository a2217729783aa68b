/*
 * Checks that AfterFirstFrame runs its callback exactly once, either after a window's first paint
 * or, for a window that never paints, after its fallback.
 */
#include "app/AfterFirstFrame.h"
#include "tests/EventLoop.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

namespace {

TEST(AfterFirstFrame, RunsOnceAfterTheWindowHasPainted)
{
    QWidget window;
    int runs = 0;
    bool paintedBefore = false;
    int paints = 0;
    struct PaintCounter : QObject {
        int* n;
        explicit PaintCounter(int* count)
            : n(count)
        {
        }
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*n;
            // Returning false lets the paint go on to the window, so counting does not stop it.
            return false;
        }
    } counter(&paints);
    window.installEventFilter(&counter);
    AfterFirstFrame(
        &window,
        [&] {
            ++runs;
            paintedBefore = paints > 0;
        },
        600000);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "nothing before the window shows";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(PumpUntil([&] { return runs > 0; }));
    EXPECT_TRUE(paintedBefore);
    // A later repaint must not run the callback a second time.
    window.update();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrame, RunsAfterTheFallbackWhenTheWindowNeverPaints)
{
    QWidget window; // never shown
    int runs = 0;
    AfterFirstFrame(
        &window, [&] { ++runs; }, 0);
    ASSERT_TRUE(PumpUntil([&] { return runs > 0; }));
    // One more round of events shows that the callback is not repeated.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

} // namespace
