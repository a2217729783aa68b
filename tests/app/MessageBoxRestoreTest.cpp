#include "tests/app/FormMainFixture.h"

#include "app/TApplication.h"
#include "app/mainwindow/TMenuItem.h"
#include "widgets/TBitBtnWithColor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <filesystem>
#include <functional>

namespace {

QMessageBox* ShownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

// After every message box the main window is as after its own dialogs:
// opaque, its buttons shown, its keys enabled, and the active window again,
// also when no window manager gives the activation back (as here: the
// offscreen platform has none). The box is a modal one (the default error
// display: a port chosen from the menu that cannot be opened) or one that
// leaves counting going (the protocol file that cannot be written).
TEST_F(FormMainTest, EveryMessageBoxGivesTheWindowBack)
{
    struct Case {
        const char* name;
        std::function<void(TFormMain&)> open; // returns with the box shown, or runs it modally
    };
    const Case cases[] = {
        {"the error display", [](TFormMain& f) { f.HardwareMenu->actions()[1]->trigger(); }},
        {"the protocol's warning",
         [this](TFormMain& f) {
             std::filesystem::create_directory(dir.Path() / "count.txt"); // no file can go there
             f.cmd_StartStopClick();
         }},
    };
    ports.Add("COM1")->FailOpen("Access is denied."); // taken by another program
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.Path() / "count.txt");
        form.reset();
        TFormMain& f = Make();
        f.show();
        QApplication::setActiveWindow(&f);
        auto bare = [&] {
            return f.Translucent() && !f.cmd_StartStop->isVisible() && !f.mMenu->isVisible() &&
                   !f.sbSound->isVisible() && !f.mReset->isEnabled();
        };
        bool seen = false;
        const auto closeTheBox = [&] {
            QMessageBox* box = ShownBox();
            ASSERT_NE(box, nullptr);
            QApplication::setActiveWindow(box);
            EXPECT_TRUE(bare()) << "under the box";
            // No activation comes back when the box closes.
            QApplication::setActiveWindow(nullptr);
            seen = true;
            box->button(QMessageBox::Ok)->click();
        };
        QTimer::singleShot(0, &f, closeTheBox); // a modal box runs its own loop
        c.open(f);
        ASSERT_TRUE(PumpUntil([&] { return seen; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.Translucent());
        EXPECT_TRUE(f.cmd_StartStop->isVisible());
        EXPECT_TRUE(f.mMenu->isVisible());
        EXPECT_TRUE(f.sbSound->isVisible());
        EXPECT_TRUE(f.mReset->isEnabled());
        EXPECT_TRUE(f.mHide->isEnabled());
        EXPECT_EQ(QApplication::activeWindow(), &f) << "the keys reach the window again";
        if (f.RunState() == 1)
            f.cmd_StartStopClick();
    }
    std::filesystem::remove_all(dir.Path() / "count.txt");
}
