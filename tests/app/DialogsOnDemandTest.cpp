#include "tests/app/FormMainFixture.h"

#include "app/mainwindow/TMenuItem.h"
#include "dialogs/TFormConfig.h"
#include "dialogs/Tfm_About.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

// Closes the dialog that is about to run modally.
void EscapeTheNextDialog()
{
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
}

TEST_F(FormMainTest, DialogsAreMadeTheFirstTimeTheyAreOpened)
{
    TFormMain& f = Make();
    std::unique_ptr<Tfm_About> about;
    std::unique_ptr<TFormConfig> config;
    int abouts = 0, configs = 0;
    f.MakeAbout = [&] {
        ++abouts;
        about = std::make_unique<Tfm_About>(&f);
        return about.get();
    };
    f.MakeFormConfig = [&] {
        ++configs;
        config = std::make_unique<TFormConfig>(&f);
        return config.get();
    };
    f.show();
    EXPECT_EQ(abouts + configs, 0);

    f.FormDeactivate();
    for (int i = 0; i < 2; ++i) {
        EscapeTheNextDialog();
        f.About2->trigger();
        EscapeTheNextDialog();
        f.mCFG->trigger();
    }
    EXPECT_EQ(abouts, 1);
    EXPECT_EQ(configs, 1);
    EXPECT_EQ(f.fm_About, about.get());
    EXPECT_EQ(f.FormConfig, config.get());
    EXPECT_FALSE(f.Translucent()); // the about box made on demand reports its closing too
    about.reset();                 // before their parent, as the program body does
    config.reset();
}

} // namespace
