#include "dialogs/TFormShift.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

class ShiftDialog : public ::testing::Test {
protected:
    ShiftDialog()
    {
        values.Shifts = "06:00,14:00,22:00";
        values.Targets = TShiftTargets(480, {});
        values.StopAfter = 30;
        values.ReportZones = 1 | 2 | 16; // zones, HALT/GO, and a bit this dialog does not show
        form.Fill(values);
        form.show();
    }
    void Type(QLineEdit* field, const QString& text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }
    TShiftDialogValues values;
    TFormShift form;
};

} // namespace

// A start or target that cannot be read is named below the fields, and
// neither the OK button nor its key confirms until it is mended.
TEST_F(ShiftDialog, AWrongEntryIsNamedAndCannotBeConfirmed)
{
    struct Case {
        const char* starts;
        const char* each;
        const char* named; // in the problem's text
    };
    const Case cases[] = {
        {"06:00;14:00", "", "\"06:00;14:00\""},
        {"06:00,25:00", "", "\"25:00\""},
        {"", "", "need a start"},
        {"06:00,18:00", "500,x", "\"x\""},
        {"06:00,18:00", "500,-3", "\"-3\""},
        {"06:00,18:00", "1,2,3", "3 targets for 2 shifts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts + std::string(" / ") + c.each);
        Type(form.eStarts, QString::fromLatin1(c.starts));
        Type(form.eTargets, QString::fromLatin1(c.each));
        EXPECT_TRUE(form.lProblem->text().contains(QString::fromLatin1(c.named)))
            << form.lProblem->text().toStdString();
        EXPECT_FALSE(form.bOK->isEnabled());
        QTest::keyClick(&form, Qt::Key_O, Qt::AltModifier);
        QTest::mouseClick(form.bOK, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
    }
    Type(form.eStarts, QStringLiteral(" 18:00, 6:00"));
    Type(form.eTargets, QStringLiteral("500,"));
    EXPECT_TRUE(form.lProblem->text().isEmpty());
    ASSERT_TRUE(form.bOK->isEnabled());
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const TShiftDialogValues v = form.Values();
    EXPECT_EQ(v.Shifts, "06:00,18:00");
    EXPECT_EQ(v.TargetsText, "500");
    EXPECT_EQ(v.Targets.For(0), 500);
    EXPECT_EQ(v.Targets.For(1), 480);
}

// A stored plan that cannot be read is shown as it is and named, not
// replaced by the default behind the user's back.
TEST_F(ShiftDialog, AnUnreadableStoredPlanIsShownAndNamed)
{
    values.Shifts = "06:00;14:00";
    form.Fill(values);
    EXPECT_EQ(form.eStarts->text(), QStringLiteral("06:00;14:00"));
    EXPECT_TRUE(form.lProblem->text().contains(QStringLiteral("\"06:00;14:00\"")));
    EXPECT_FALSE(form.bOK->isEnabled());
}

// Esc from any field and the close box end the dialog without OK; the next
// filling shows the values given, not the abandoned ones.
TEST_F(ShiftDialog, EscAndTheCloseBoxDiscard)
{
    QWidget* fields[] = {form.eStarts,     form.seTarget,    form.eTargets,
                         form.cbStopAfter, form.seStopAfter, form.cbHaltGo,
                         form.cbLostFound, form.bOK,         &form};
    for (QWidget* field : fields) {
        form.Fill(values);
        form.show();
        Type(form.eStarts, QStringLiteral("07:00"));
        form.cbHaltGo->setChecked(false);
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    form.Fill(values);
    form.show();
    Type(form.eStarts, QStringLiteral("07:00"));
    form.close();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    form.Fill(values);
    EXPECT_EQ(form.eStarts->text(), QStringLiteral("06:00,14:00,22:00"));
    EXPECT_TRUE(form.cbHaltGo->isChecked());
    EXPECT_EQ(form.seTarget->Value(), 480);
}

// The two report bits the dialog shows change; the others stay. The
// stoppage time is off or seconds; without a record the field is not offered.
TEST_F(ShiftDialog, ReportBitsAndStoppageTime)
{
    EXPECT_TRUE(form.cbHaltGo->isChecked());
    EXPECT_FALSE(form.cbLostFound->isChecked());
    EXPECT_TRUE(form.cbStopAfter->isChecked());
    EXPECT_EQ(form.seStopAfter->Value(), 30);
    form.cbHaltGo->setChecked(false);
    form.cbLostFound->setChecked(true);
    EXPECT_EQ(form.Values().ReportZones, 1 | 4 | 16);
    EXPECT_EQ(form.Values().StopAfter, 30);
    form.cbStopAfter->setChecked(false);
    EXPECT_FALSE(form.seStopAfter->isEnabled());
    EXPECT_EQ(form.Values().StopAfter, 0);

    values.StopAfter.reset();
    form.Fill(values);
    EXPECT_FALSE(form.GroupBox2->isEnabled());
    EXPECT_FALSE(form.Values().StopAfter);
    values.StopAfter = 0;
    form.Fill(values);
    EXPECT_TRUE(form.GroupBox2->isEnabled());
    EXPECT_FALSE(form.cbStopAfter->isChecked());
    form.cbStopAfter->setChecked(true);
    form.seStopAfter->SetText(QStringLiteral("90"));
    EXPECT_EQ(form.Values().StopAfter, 90);
}
