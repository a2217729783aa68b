// The main window as a window: its shape, the popup's place, dragging,
// and how activation and the dialogs make it translucent and opaque again.
#include "tests/app/FormMainFixture.h"

#include "app/TApplication.h"
#include "app/mainwindow/TMenuItem.h"
#include "dialogs/TFormConfig.h"
#include "dialogs/TSpinEdit.h"
#include "dialogs/Tfm_About.h"
#include "app/mainwindow/TPanel.h"
#include "app/mainwindow/TReportTimer.h"
#include "gauge/TAnalogMeter.h"
#include "widgets/TBitBtnWithColor.h"
#include "widgets/TTransparentWnd.h"

#include <QtGui/QCloseEvent>
#include <QtTest/QTest>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {
TEST_F(FormMainTest, WindowRegionIsEllipseAndRectangle)
{
    // The points check an elliptic top over a full-width lower part: the top corners and points
    // just above the curve fall outside, the bottom corner and the left edge at row 129 fall
    // inside, and x 224 lies past the right edge.
    const QRegion r = TFormMain::WindowRegion(224, 243, 129, 129);
    for (QPoint inside : {QPoint(112, 9), QPoint(10, 109), QPoint(213, 109), QPoint(0, 129), QPoint(223, 242)})
        EXPECT_TRUE(r.contains(inside)) << inside.x() << "," << inside.y();
    for (QPoint outside : {QPoint(0, 0), QPoint(223, 0), QPoint(3, 100), QPoint(112, 7), QPoint(224, 130)})
        EXPECT_FALSE(r.contains(outside)) << outside.x() << "," << outside.y();
}

TEST_F(FormMainTest, PopupOpensBelowTheGauge)
{
    TFormMain& f = Make();
    EXPECT_EQ(f.PopupPoint(), QPoint(72, 143));
}

TEST_F(FormMainTest, DraggingKeepsTheGrabbedPointUnderTheCursor)
{
    TFormMain& f = Make();
    f.move(100, 100);
    f.show();
    const QPoint before = f.pos();
    // A right-button press on the gauge starts a drag and records the grabbed point.
    QTest::mousePress(f.AnalogMeter1, Qt::RightButton, {}, QPoint(50, 60));
    EXPECT_TRUE(f.Dragging);
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 80), f.AnalogMeter1->mapToGlobal(QPointF(70, 80)), Qt::NoButton,
                     Qt::RightButton, {});
    QApplication::sendEvent(f.AnalogMeter1, &move);
    // A move of 20 by 20 from the grabbed point moves the window by the same amount.
    EXPECT_EQ(f.pos(), before + QPoint(20, 20));
    QTest::mouseRelease(f.AnalogMeter1, Qt::RightButton, {}, QPoint(70, 80));
    EXPECT_FALSE(f.Dragging);
    // After the release, moves still reach the handler but no longer move the window.
    f.Image1MouseMove(90, 90);
    EXPECT_EQ(f.pos(), before + QPoint(20, 20));
}

TEST_F(FormMainTest, ActivationTable)
{
    TFormMain& f = Make();
    f.show();
    auto buttons = [&] {
        return std::vector<bool>{f.cmd_StartStop->isVisible(), f.mMenu->isVisible(), f.sbSound->isVisible()};
    };
    const std::vector<bool> shown{true, true, true}, hidden{false, false, false};

    // Losing the activation to another window of the program hides the three buttons, disables
    // Reset and Hide, and makes the window translucent.
    f.FormDeactivate();
    EXPECT_EQ(buttons(), hidden);
    EXPECT_FALSE(f.mReset->isEnabled());
    EXPECT_FALSE(f.mHide->isEnabled());
    EXPECT_TRUE(f.Translucent());

    f.FormActivate();
    EXPECT_EQ(buttons(), shown);
    EXPECT_TRUE(f.mReset->isEnabled());
    EXPECT_TRUE(f.mHide->isEnabled());
    EXPECT_FALSE(f.Translucent());

    // Another application: the buttons stay while the window itself has the focus.
    f.setFocus();
    // AppDeactivate and AppActivate stand for another program taking the activation and giving it
    // back.
    f.AppDeactivate();
    EXPECT_EQ(buttons(), shown);
    EXPECT_TRUE(f.Translucent());
    f.AppActivate();
    EXPECT_FALSE(f.Translucent());

    // ... and go while one of its controls has it; coming back shows them
    // but keeps the window translucent.
    f.cmd_StartStop->setFocus();
    f.AppDeactivate();
    EXPECT_EQ(buttons(), hidden);
    f.AppActivate();
    EXPECT_EQ(buttons(), shown);
    EXPECT_TRUE(f.Translucent());
    EXPECT_TRUE(f.mReset->isEnabled());

    // AppRestore brings back the opaque window that AppActivate left translucent.
    f.AppRestore();
    EXPECT_FALSE(f.Translucent());
}

TEST_F(FormMainTest, ClosingTheAboutBoxMakesTheWindowOpaque)
{
    TFormMain& f = Make();
    Tfm_About about(&f);
    f.SetDialogs(nullptr, &about);
    f.FormDeactivate();
    ASSERT_TRUE(f.Translucent());
    // Esc is queued to run inside the About box's modal loop, which About2 opens.
    QTimer::singleShot(0, &about, [&] { QTest::keyClick(&about, Qt::Key_Escape); });
    f.About2->trigger();
    EXPECT_FALSE(f.Translucent());
}

// While a dialog is open the window stays translucent with only the gauge,
// the count and the animation, whatever the user does with other programs;
// closing the dialog restores it, also when no window manager sends the
// activation back.
TEST_F(FormMainTest, DialogKeepsTheWindowTranslucentUntilItCloses)
{
    struct Case {
        const char* name;
        std::function<void(TFormMain&, QDialog&)> close;
    };
    const Case cases[] = {
        {"configuration, Esc", [](TFormMain&, QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"configuration, OK", [](TFormMain&, QDialog& d) { static_cast<TFormConfig&>(d).bOK->click(); }},
        {"about, OK", [](TFormMain&, QDialog& d) { static_cast<Tfm_About&>(d).bn_OK->click(); }},
        {"about, close box", [](TFormMain&, QDialog& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormMain& f = Make();
        TFormConfig config(&f);
        Tfm_About about(&f);
        f.SetDialogs(&config, &about);
        f.show();
        QApplication::setActiveWindow(&f);
        // The case name picks which dialog the menu action opens and which one is closed.
        const bool configuration = std::string(c.name).starts_with("configuration");
        QDialog& dialog = configuration ? static_cast<QDialog&>(config) : static_cast<QDialog&>(about);
        auto bare = [&] {
            return f.Translucent() && !f.cmd_StartStop->isVisible() && !f.mMenu->isVisible() &&
                   !f.sbSound->isVisible() && !f.mReset->isEnabled();
        };
        bool checked = false;
        // The checks run inside the dialog's modal loop, after the dialog has become the active
        // window.
        QTimer::singleShot(0, &dialog, [&] {
            QApplication::setActiveWindow(&dialog);
            EXPECT_TRUE(bare()) << "opened";
            f.AppDeactivate(); // to another program ...
            EXPECT_TRUE(bare()) << "left";
            f.AppActivate(); // ... and back
            EXPECT_TRUE(bare()) << "back";
            // No activation comes back when the dialog closes.
            QApplication::setActiveWindow(nullptr);
            checked = true;
            c.close(f, dialog);
        });
        (configuration ? f.mCFG : f.About2)->trigger();
        // This fails the case if the dialog closed before the queued checks ran.
        ASSERT_TRUE(checked);
        // After the close the window must be opaque again with its buttons and menu items back,
        // although no activation arrived.
        EXPECT_FALSE(f.Translucent()) << "closed";
        EXPECT_TRUE(f.cmd_StartStop->isVisible());
        EXPECT_TRUE(f.mMenu->isVisible());
        EXPECT_TRUE(f.sbSound->isVisible());
        EXPECT_TRUE(f.mReset->isEnabled());
        EXPECT_TRUE(f.mHide->isEnabled());
    }
}

} // namespace
