#include "app/TApplication.h"
#include "dialogs/TCentreOverParent.h"
#include "dialogs/TCheckBox.h"
#include "dialogs/TFormConfig.h"
#include "dialogs/TFormShift.h"
#include "dialogs/TSpinEdit.h"
#include "dialogs/Tfm_About.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// The windows of the dialogs: caption, title bar buttons, place.

namespace {

struct DialogCase {
    std::string name;
    std::function<std::unique_ptr<QDialog>(QWidget* parent)> make;
    QString caption;
    QSize client;
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

class DialogWindow : public ::testing::TestWithParam<DialogCase> {
protected:
    DialogWindow()
    {
        // The main window: no frame at all.
        owner.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        owner.setGeometry(300, 200, 224, 243);
        owner.show();
    }
    QWidget owner;
};

TEST_P(DialogWindow, ExactCaptionAndACloseBoxOnly)
{
    const auto dialog = GetParam().make(&owner);
    EXPECT_EQ(dialog->windowTitle(), GetParam().caption);
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog->size(), GetParam().client);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "fixed size";
}

TEST_P(DialogWindow, ShownCentredOverTheFramelessMainWindowEveryTime)
{
    const auto dialog = GetParam().make(&owner);
    for (QPoint at : {QPoint(300, 200), QPoint(40, 500)}) {
        owner.move(at);
        QTimer::singleShot(0, dialog.get(), [&] {
            const QRect frame = dialog->frameGeometry();
            EXPECT_EQ(frame.x(), at.x() + (224 - frame.width()) / 2);
            EXPECT_EQ(frame.y(), at.y() + (243 - frame.height()) / 2);
            dialog->reject();
        });
        dialog->exec();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogWindow,
    ::testing::Values(
        DialogCase{"Configuration", [](QWidget* p) { return std::make_unique<TFormConfig>(p); }, "Configuration",
                   QSize(132, 272)},
        DialogCase{"About", [](QWidget* p) { return std::make_unique<Tfm_About>(p); }, "About", QSize(199, 252)},
        DialogCase{"Shift", [](QWidget* p) { return std::make_unique<TFormShift>(p); }, "Shift", QSize(170, 262)}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

TEST(DialogPlacement, FrameCentredOverTheParentsFrame)
{
    struct Case {
        QRect parent;
        QSize client;
        QMargins frame;
        QPoint expected;
    };
    const QRect main(300, 200, 224, 243);
    const Case cases[] = {
        // no window manager: no frame
        {main, QSize(132, 272), QMargins(), QPoint(346, 186)},
        {main, QSize(199, 252), QMargins(), QPoint(312, 196)},
        // a title bar of 20 and borders of 1: the client sits lower by half the title bar
        {main, QSize(132, 272), QMargins(1, 20, 1, 1), QPoint(345, 175)},
        {main, QSize(199, 252), QMargins(1, 20, 1, 1), QPoint(311, 185)},
        // a thick frame, and a parent at negative coordinates
        {QRect(-100, -50, 224, 243), QSize(199, 252), QMargins(4, 28, 4, 4), QPoint(-92, -70)},
        // a dialog larger in both directions: odd differences truncate toward zero
        {QRect(0, 0, 10, 10), QSize(13, 13), QMargins(), QPoint(-1, -1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCentreOverParent::FramePosition(c.parent, c.client, c.frame), c.expected)
            << c.client.width() << "x" << c.client.height() << " frame " << c.frame.top();
}

// A dialog centred over a window near the screen's edge is moved back onto
// the screen, as little as needed; a frame larger than the screen keeps its
// top left corner on it.
TEST(DialogPlacement, KeptOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const std::pair<QRect, QPoint> cases[] = {
        {QRect(12, -88, 199, 420), QPoint(12, 0)},       // the main window in the top left corner
        {QRect(-30, 500, 199, 420), QPoint(0, 500)},     // beyond the left edge
        {QRect(1800, 900, 199, 420), QPoint(1721, 660)}, // beyond the right and the bottom
        {QRect(300, 200, 199, 420), QPoint(300, 200)},   // within: unmoved
        {QRect(-10, -10, 2000, 1200), QPoint(0, 0)},     // larger than the screen
    };
    for (const auto& [frame, expected] : cases)
        EXPECT_EQ(TCentreOverParent::KeptWithin(frame, screen).topLeft(), expected) << frame.x() << "," << frame.y();
    // A second screen to the left, at negative coordinates.
    EXPECT_EQ(TCentreOverParent::KeptWithin(QRect(-1000, -50, 199, 420), QRect(-1280, 0, 1280, 1024)).topLeft(),
              QPoint(-1000, 0));
}

TEST(ApplicationNames, WindowTitlesGetNothingAppended)
{
    // A display name, once set, would be appended to every window's title
    // ("Configuration - PieceCount"). Unset, it follows the application name.
    TApplication::SetNames();
    EXPECT_EQ(QCoreApplication::applicationName(), "PieceCount");
    QCoreApplication::setApplicationName("other");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "other");
    TApplication::SetNames();
}

TEST(ConfigurationFields, ZonesTogglesOnAClickAnywhereInItsPlace)
{
    TFormConfig form;
    form.show();
    QCheckBox* box = form.cbReportZones;
    ASSERT_EQ(box->size(), QSize(65, 17));
    bool expected = box->isChecked();
    for (QPoint at : {QPoint(0, 0), QPoint(64, 16), QPoint(62, 8), QPoint(5, 8), QPoint(30, 1)}) {
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        expected = !expected;
        EXPECT_EQ(box->isChecked(), expected) << at.x() << "," << at.y();
    }
}

TEST(ConfigurationFields, ReportFieldsShowTheirUpperBoundInFull)
{
#ifdef _WIN32
    // Qt's offscreen platform on Windows draws with FreeType's fully hinted
    // metrics of whatever font lies in QT_QPA_FONTDIR (6 pixels a digit, not
    // the 5.6 of the same font on Linux); the windows platform measures with
    // the system's fonts, where the value fits (seen under Wine).
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "measured with the system's fonts only";
#endif
    TFormConfig form;
    form.show();
    for (TSpinEdit* field : {form.seReportCount, form.seReportTimer}) {
        field->SetValue(1000000000);
        QLineEdit* edit = field->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(edit->text(), "1000000000");
        const QMargins m = edit->textMargins();
        // QLineEdit keeps a further 2 pixels on each side of the text.
        const int room = edit->contentsRect().width() - m.left() - m.right() - 4;
        EXPECT_GE(room, QFontMetrics(edit->font()).horizontalAdvance(edit->text())) << field->toolTip().toStdString();
    }
}

} // namespace
