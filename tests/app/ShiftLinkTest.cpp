// The shifts joined to the main window: the pace's readout and tooltip, the
// Shift dialog, and the settings Shifts, Target and ShiftTargets.

#include "tests/app/FormMainFixture.h"

#include "app/TShiftLink.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "tests/shift/ShiftTestClock.h"
#include "widgets/TBitBtnWithColor.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>

#include <limits>

namespace {

using C = TShiftTestClock;

class ShiftLinkTest : public FormMainTest {
protected:
    TShiftLink& Link()
    {
        if (!form)
            Make();
        link = std::make_unique<TShiftLink>(*form, wall.Clock());
        return *link;
    }
    void TearDown() override
    {
        link.reset();
        FormMainTest::TearDown();
    }
    std::size_t StoredCount(const char* name) const
    {
        const auto key = settings.Keys.find("\\Software\\count");
        return key == settings.Keys.end() ? 0 : key->second.count(name);
    }
    TShiftDialogValues With(const char* shifts, std::int32_t target, const char* each = "")
    {
        TShiftDialogValues v;
        v.Shifts = shifts;
        v.TargetsText = each;
        v.Targets = TShiftTargets(target, *TShiftTargets::ParseList(each));
        v.ReportZones = form->ReportZones;
        return v;
    }

    TShiftTestClock wall; // 2026-12-11 14:03:27 in Berlin
    std::unique_ptr<TShiftLink> link;
};

} // namespace

// Without a target nothing shows and nothing is stored; a dialog confirmed
// unchanged stores nothing either. Only what changed is stored.
TEST_F(ShiftLinkTest, OffUntilATargetIsSetAndStoredOnlyOnceSet)
{
    TShiftLink& l = Link();
    form->show();
    const QList<QAction*> items = form->PopupMenu1->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0], form->Configuration1);
    EXPECT_EQ(items[1], l.Shift1);
    EXPECT_EQ(items[2], form->Protocol1);
    EXPECT_EQ(l.Shift1->text(), QStringLiteral("Shift ..\tCtrl+F"));
    EXPECT_EQ(l.mShift->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_FALSE(l.PaceReadout->isVisible());
    EXPECT_TRUE(l.PaceText().isEmpty());

    l.Apply(With("06:00,14:00,22:00", 0));
    form->WriteSettings();
    for (const char* name : {"Shifts", "Target", "ShiftTargets"})
        EXPECT_EQ(StoredCount(name), 0u) << name;

    l.Apply(With("06:00,14:00,22:00", 480));
    EXPECT_EQ(std::get<std::int32_t>(Stored("Target")), 480);
    EXPECT_EQ(StoredCount("Shifts"), 0u);
    EXPECT_EQ(StoredCount("ShiftTargets"), 0u);
    EXPECT_TRUE(l.PaceReadout->isVisible());

    l.Apply(With("06:00,18:00", 480, "600,300"));
    EXPECT_EQ(std::get<std::string>(Stored("Shifts")), "06:00,18:00");
    EXPECT_EQ(std::get<std::string>(Stored("ShiftTargets")), "600,300");
    link.reset();
    form.reset();
    Link();
    EXPECT_EQ(link->State().Name, "06:00-18:00");
    EXPECT_EQ(link->State().Target, 600);
}

// Stored targets of 0, below 0 or beyond the range are no targets.
TEST_F(ShiftLinkTest, StoredTargetsOutOfRangeAreOff)
{
    for (const std::int32_t stored : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        settings.Keys["\\Software\\count"]["Target"] = stored;
        Make();
        Link();
        EXPECT_FALSE(link->HasTargets()) << stored;
        EXPECT_FALSE(link->PaceReadout->isVisibleTo(form.get())) << stored;
        link.reset();
    }
    settings.Keys["\\Software\\count"]["Target"] = std::string("3000000000");
    Make();
    Link();
    EXPECT_FALSE(link->HasTargets());
}

// The readout in the count panel's corner and the panel's tooltip: this
// shift's count, what the target expects by now, ahead or behind.
TEST_F(ShiftLinkTest, ReadoutAndTooltipShowThePace)
{
    settings.Keys["\\Software\\count"]["Target"] = std::int32_t{480};
    wall.now = C::Cet(2026, 12, 11, 9, 0);
    TShiftLink& l = Link();
    form->show();
    form->cmd_StartStopClick();
    Pulses(200, 100);
    l.Refresh();
    EXPECT_EQ(l.PaceReadout->text(), QStringLiteral("+20"));
    EXPECT_EQ(l.PaceText(), QStringLiteral("Shift 06:00-14:00: 200 pieces\nExpected by now: 180 of 480\n20 ahead"));
    const QRect panel = form->Label_Counter->rect();
    EXPECT_TRUE(panel.contains(l.PaceReadout->geometry()));
    EXPECT_GE(l.PaceReadout->geometry().left(), panel.center().x()) << "in the right half";
    EXPECT_GE(l.PaceReadout->geometry().top(), panel.center().y()) << "below the digits' middle";
    const QColor ahead = l.PaceReadout->palette().color(QPalette::WindowText);

    wall.now = C::Cet(2026, 12, 11, 10, 0);
    l.Refresh();
    EXPECT_EQ(l.PaceReadout->text(), QStringLiteral("\u221240"));
    EXPECT_TRUE(l.PaceText().endsWith(QStringLiteral("40 behind")));
    const QColor behind = l.PaceReadout->palette().color(QPalette::WindowText);
    EXPECT_GT(ahead.green(), ahead.red());
    EXPECT_GT(behind.red(), behind.green());

    // A count long enough to reach the corner goes first.
    l.Apply(With(TShiftTimes::Default, 480000));
    const QString count = form->Label_Counter->Caption();
    form->Label_Counter->SetCaption(QStringLiteral("1234567890"));
    l.Refresh();
    EXPECT_EQ(l.PaceReadout->text(), QStringLiteral("\u2212239800"));
    EXPECT_FALSE(l.PaceReadout->isVisible());
    form->Label_Counter->SetCaption(count);
    l.Refresh();
    EXPECT_TRUE(l.PaceReadout->isVisible());
    l.Apply(With(TShiftTimes::Default, 480));

    // The next shift starts from nothing.
    wall.now = C::Cet(2026, 12, 11, 14, 0);
    l.Refresh();
    EXPECT_EQ(l.State().Count, 0);
    EXPECT_EQ(l.PaceReadout->text(), QStringLiteral("\u00b10"));

    // The count panel's tooltip tells the pace below its own text.
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), form->Label_Counter->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(form->Label_Counter, &help);
    EXPECT_EQ(QToolTip::text(), form->Label_Counter->toolTip() + QStringLiteral("\n") + l.PaceText());
    EXPECT_TRUE(l.PaceText().startsWith(QStringLiteral("Shift 14:00-22:00: 0 pieces\nExpected by now: 0 of 480")));
}

// Ctrl+F opens the dialog filled with what is in use; OK takes it over, and
// the window comes back as after the other dialogs.
TEST_F(ShiftLinkTest, TheDialogFromItsKeyTakesOverAndRestoresTheWindow)
{
    form = MakeForm();
    form->ReportZones = 1 | 8;
    TShiftLink& l = Link();
    form->show();
    form->FormDeactivate();
    ASSERT_TRUE(form->Translucent());
    bool filled = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFormShift*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filled = dialog->eStarts->text() == QStringLiteral("06:00,14:00,22:00") && !dialog->GroupBox2->isEnabled();
        dialog->eStarts->setText(QStringLiteral("07:00,19:00"));
        dialog->seTarget->SetValue(1200);
        dialog->cbHaltGo->setChecked(true);
        dialog->cbLostFound->setChecked(true);
        QTest::mouseClick(dialog->bOK, Qt::LeftButton);
    });
    l.mShift->trigger();
    EXPECT_TRUE(filled) << "the dialog shows the shifts in use, and no stoppage time without a record";
    EXPECT_FALSE(form->Translucent());
    EXPECT_TRUE(form->cmd_StartStop->isVisibleTo(form.get()));
    EXPECT_EQ(form->ReportZones, 1 | 2 | 4 | 8);
    EXPECT_EQ(std::get<std::string>(Stored("Shifts")), "07:00,19:00");
    EXPECT_EQ(std::get<std::int32_t>(Stored("Target")), 1200);
    EXPECT_EQ(l.State().Name, "07:00-19:00");
    EXPECT_EQ(l.State().Expected, 705); // 1200 x 7:03:27 / 12:00, rounded down

    // Esc discards.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            static_cast<TFormShift*>(dialog)->eStarts->setText(QStringLiteral("08:00"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    l.Shift1->trigger();
    EXPECT_EQ(std::get<std::string>(Stored("Shifts")), "07:00,19:00");
    EXPECT_FALSE(form->Translucent());
}

// A stored plan that cannot be read is said on stderr (by the record's link
// where there is one); the default plan is followed, and the dialog shows
// the stored text for mending.
TEST_F(ShiftLinkTest, AnUnreadablePlanIsSaidAndShownNotReplaced)
{
    settings.Keys["\\Software\\count"]["Shifts"] = std::string("06:00;14:00");
    Make();
    testing::internal::CaptureStderr();
    TShiftLink& l = Link();
    const std::string said = testing::internal::GetCapturedStderr();
#ifndef PIECECOUNT_RECORD
    EXPECT_NE(said.find("Shifts, \"06:00;14:00\", cannot be read"), std::string::npos) << said;
#else
    EXPECT_EQ(said.find("Shifts,"), std::string::npos) << "the record's link says it: " << said;
#endif
    EXPECT_EQ(l.State().Name, "14:00-22:00");
    EXPECT_EQ(l.ShiftsText(), "06:00;14:00");
    form->show();
    QString shown;
    bool confirmable = true;
    QTimer::singleShot(0, [&] {
        auto* dialog = static_cast<TFormShift*>(QApplication::activeModalWidget());
        shown = dialog->eStarts->text();
        confirmable = dialog->bOK->isEnabled();
        dialog->reject();
    });
    l.Shift1Click();
    EXPECT_EQ(shown, QStringLiteral("06:00;14:00"));
    EXPECT_FALSE(confirmable);
    form->WriteSettings();
    EXPECT_EQ(std::get<std::string>(Stored("Shifts")), "06:00;14:00") << "kept as it was";
}
