/*
 * Drives the about dialog with Qt's test helpers and checks what its label clicks, keys, close
 * paths, icons and protocol path do. The fixture installs a FakeShell through SetShell before each
 * test body and clears it in the destructor, so what the labels open is recorded in shell.calls.
 * The fixture also counts OnFormClose calls in closed. Tests that need events delivered show the
 * box first, then click or press and compare the recorded calls, visibility, dialog result and
 * geometry.
 */
#include "dialogs/Tfm_About.h"

#include "tests/fakes/FakeShell.h"

#include "Version.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

class AboutBox : public ::testing::Test {
protected:
    AboutBox()
    {
        // Installed before any test body runs; the destructor resets it to null so no later code
        // holds a pointer to this member after the fixture is gone.
        SetShell(&shell);
        box.OnFormClose = [this] { ++closed; };
    }
    ~AboutBox() override { SetShell(nullptr); }

    FakeShell shell;
    Tfm_About box;
    int closed = 0;
};

TEST_F(AboutBox, BothContactLabelsOpenTheSameMailAddress)
{
    box.show();
    QTest::mouseClick(box.Label6, Qt::LeftButton);
    QTest::mouseClick(box.Label2, Qt::LeftButton);
    const FakeShell::Call mail{FakeShell::Kind::Address, "mailto:support@example.com"};
    EXPECT_EQ(shell.calls, (std::vector<FakeShell::Call>{mail, mail}));
    EXPECT_TRUE(box.isVisible()); // the box stays open
}

TEST_F(AboutBox, WebLabelOpensTheHostNameWithoutScheme)
{
    box.show();
    QTest::mouseClick(box.Label3, Qt::LeftButton);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].target, "www.example.com/");
    EXPECT_EQ(box.Label3->text(), "www.example.com");
}

TEST_F(AboutBox, EveryWayOfClosingCallsFormCloseOnce)
{
    // Each entry closes the box another way; the name feeds SCOPED_TRACE so a failure says which
    // way it was.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Esc", [this] { QTest::keyClick(&box, Qt::Key_Escape); }},
        {"Enter", [this] { QTest::keyClick(box.bn_OK, Qt::Key_Return); }},
        {"OK click", [this] { QTest::mouseClick(box.bn_OK, Qt::LeftButton); }},
        {"close box", [this] { box.close(); }},
    };
    for (const auto& [name, closeIt] : ways) {
        SCOPED_TRACE(name);
        // The same box is reopened each round, so the count is reset to prove exactly one
        // OnFormClose per way.
        closed = 0;
        box.show();
        closeIt();
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(AboutBox, EscAndEnterEndWithOk)
{
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        // Reset so that Accepted after the second key cannot be left over from the first.
        box.setResult(0);
        box.show();
        QTest::keyClick(&box, key);
        EXPECT_EQ(box.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(box.bn_OK->isDefault());
}

TEST_F(AboutBox, ShowsTheApplicationIconAndThePicture)
{
    // The application icon is saved and restored so later tests see it unchanged; it is set after
    // the box was built, so the box must pick it up when shown.
    const QIcon before = QApplication::windowIcon();
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(icon));
    box.show(); // the icon was set after the box was made
    QApplication::setWindowIcon(before);

    ASSERT_FALSE(box.Icon->pixmap().isNull());
    EXPECT_EQ(box.Icon->pixmap().size(), QSize(32, 32));
    // The middle pixel of the 32 by 32 red fill must come out red.
    EXPECT_EQ(box.Icon->pixmap().toImage().pixelColor(16, 16), QColor(Qt::red));
    EXPECT_EQ(box.Image1->pixmap().size(), QSize(173, 105));
}

TEST_F(AboutBox, ShowsTheProtocolPathBelowItsClassicFace)
{
    // Before SetProtocolPath the box keeps its classic size and has no protocol label at all.
    EXPECT_EQ(box.size(), QSize(199, 252));
    EXPECT_EQ(box.LabelProtocol, nullptr);
    EXPECT_EQ(box.Label5->text(), QStringLiteral("Version ") + PieceCountVersion);

    const QString path = QStringLiteral("/home/a-user-with-a-long-name/.local/share/piececount/"
                                        "piececount-with-a-much-longer-name-than-fits-on-a-line.txt");
    box.SetProtocolPath(path);
    box.show();
    ASSERT_NE(box.LabelProtocol, nullptr);
    EXPECT_EQ(box.LabelProtocol->toolTip(), path);
    // The first line is the heading and the rest are pieces of the path; joining them with nothing
    // between must give the path back, so the breaks only add newlines.
    QStringList lines = box.LabelProtocol->text().split(u'\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.takeFirst(), "Protocol file:");
    EXPECT_EQ(lines.join(QString()), path);
    EXPECT_TRUE(lines[0].endsWith(u'/')) << lines[0].toStdString(); // broken after a separator
    const QFontMetrics metrics(box.LabelProtocol->font());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), box.LabelProtocol->width()) << line.toStdString();
    // The box grows below its classic controls, which keep their places.
    EXPECT_GE(box.LabelProtocol->y(), 252);
    EXPECT_GE(box.height(), box.LabelProtocol->geometry().bottom());
    EXPECT_EQ(box.bn_OK->geometry(), QRect(64, 224, 65, 25));
}

} // namespace
