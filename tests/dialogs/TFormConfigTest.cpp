/*
 * Drives TFormConfig against a real TAnalogMeter and three report integers held by the fixture.
 * Fill copies the gauge and report values into the fields, and TakeOver writes the fields back.
 * Each test therefore fills the form, edits it through simulated keys and clicks, takes over, and
 * checks the gauge. The colour chooser is replaced by a lambda that records every start colour and
 * answers with chooserAnswer.
 */
#include "dialogs/TFormConfig.h"

#include "dialogs/EConvertError.h"
#include "gauge/TAnalogMeter.h"

#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Sends focus-out directly, so a spin edit clamps its text without the window having to be active.
void Leave(QWidget* field)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
}

// A spin edit is emptied through SetText, anything else as a line edit through clear, so the typed
// keys replace the old text.
void Type(QWidget* field, const QString& text)
{
    if (auto* spin = qobject_cast<TSpinEdit*>(field))
        spin->SetText(QString());
    else
        static_cast<QLineEdit*>(field)->clear();
    QTest::keyClicks(field, text);
}

class ConfigDialog : public ::testing::Test {
protected:
    ConfigDialog()
    {
        // Known starting values: max 10000, zones at 90 and 30 percent, and the multiplier 3600000
        // held in Tag.
        gauge.SetMax(10000);
        gauge.SetHighZone(90);
        gauge.SetLowZone(30);
        gauge.SetCaption("pcs/h");
        gauge.SetHighZoneColor(clRed);
        gauge.SetLowZoneColor(clYellow);
        gauge.SetOKZoneColor(clLime);
        gauge.SetTag(3600000);
        // A scripted colour chooser: the start colours it saw, and its answer.
        form.ColorDialog1 = [this](TColor start, QWidget*) -> std::optional<TColor> {
            starts.push_back(start);
            return chooserAnswer;
        };
    }

    void Fill() { form.Fill(gauge, reportZones, reportCount, reportMinutes); }
    void TakeOver() { form.TakeOver(gauge, reportZones, reportCount, reportMinutes); }

    // Changes every field in the dialog.
    void ChangeEverything()
    {
        // Each panel click asks the scripted chooser, which answers clNavy, so all three zone
        // colours change.
        chooserAnswer = clNavy;
        for (TColorPanel* panel : {form.colorZoneLow, form.colorZoneOK, form.colorZoneHigh})
            QTest::mouseClick(panel, Qt::LeftButton);
        Type(form.seMax, "500");
        Type(form.eTitle, "other");
        Type(form.eMul, "60000");
        Type(form.seZoneLow, "5");
        Type(form.seZoneHigh, "50");
        // Flipping the box turns reportZones 3 into 2 on takeover, since only bit zero follows it.
        form.cbReportZones->setChecked(!form.cbReportZones->isChecked());
        Type(form.seReportCount, "77");
        Type(form.seReportTimer, "9");
    }

    // What ChangeEverything does to the gauge, multiplier aside.
    void ExpectGaugeChangedEverywhere()
    {
        EXPECT_EQ(gauge.HighZoneColor(), clNavy);
        EXPECT_EQ(gauge.LowZoneColor(), clNavy);
        EXPECT_EQ(gauge.OKZoneColor(), clNavy);
        EXPECT_EQ(gauge.Caption(), "other");
        EXPECT_EQ(gauge.Max(), 500.0f);
        EXPECT_EQ(gauge.HighZone(), 50);
        EXPECT_EQ(gauge.LowZone(), 5);
    }

    void ExpectReportOptions(std::int32_t zones, std::int32_t count, std::int32_t minutes)
    {
        EXPECT_EQ(reportZones, zones);
        EXPECT_EQ(reportCount, count);
        EXPECT_EQ(reportMinutes, minutes);
    }

    void ExpectFieldsShowTheCurrentValues()
    {
        EXPECT_EQ(form.colorZoneHigh->Color(), gauge.HighZoneColor());
        EXPECT_EQ(form.colorZoneLow->Color(), gauge.LowZoneColor());
        EXPECT_EQ(form.colorZoneOK->Color(), gauge.OKZoneColor());
        EXPECT_EQ(form.eTitle->text().toStdString(), gauge.Caption());
        EXPECT_EQ(form.seMax->Text(), "10000");
        EXPECT_EQ(form.seZoneHigh->Text(), "90");
        EXPECT_EQ(form.seZoneLow->Text(), "30");
        EXPECT_EQ(form.eMul->text(), "3600000");
        EXPECT_TRUE(form.cbReportZones->isChecked());
        EXPECT_EQ(form.seReportCount->Text(), "7");
        EXPECT_EQ(form.seReportTimer->Text(), "5");
    }

    TAnalogMeter gauge;
    TFormConfig form;
    // Bit zero of 3 is set, so the box starts ticked.
    std::int32_t reportZones = 3;
    std::int32_t reportCount = 7;
    std::int32_t reportMinutes = 5;
    std::optional<TColor> chooserAnswer;
    std::vector<TColor> starts;
};

TEST_F(ConfigDialog, EscFromAnyFieldAndTheCloseBoxEndWithoutOk)
{
    QWidget* fields[] = {form.seMax,
                         form.eTitle,
                         form.eMul,
                         form.colorZoneLow,
                         form.seZoneLow,
                         form.colorZoneOK,
                         form.colorZoneHigh,
                         form.seZoneHigh,
                         form.cbReportZones,
                         form.seReportCount,
                         form.seReportTimer,
                         form.bOK,
                         &form};
    for (QWidget* field : fields) {
        SCOPED_TRACE(field->objectName().isEmpty() ? field->metaObject()->className() : "");
        Fill();
        form.show();
        ChangeEverything();
        // Esc goes to each field in turn, the OK button and the dialog itself included, and each
        // must end the dialog rejected.
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
        // The next opening shows the current values, not the abandoned ones.
        Fill();
        ExpectFieldsShowTheCurrentValues();
    }
    form.show();
    ChangeEverything();
    // The close box also ends the dialog rejected.
    form.close();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    Fill();
    ExpectFieldsShowTheCurrentValues();
}

TEST_F(ConfigDialog, OnlyTheOkButtonConfirms)
{
    // OK is neither default nor auto-default, so Enter in an edit field cannot press it. Alt+O is
    // its shortcut.
    EXPECT_FALSE(form.bOK->isDefault());
    EXPECT_FALSE(form.bOK->autoDefault());
    EXPECT_EQ(form.bOK->shortcut(), QKeySequence(QStringLiteral("Alt+O")));

    Fill();
    form.show();
    for (QWidget* field : std::initializer_list<QWidget*>{form.seMax, form.eTitle, form.eMul, &form}) {
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible()) << "Enter in a field ends the dialog";
    }
    QTest::keyClick(form.bOK, Qt::Key_Return); // the focused button answers Enter
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);

    form.show();
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(ConfigDialog, ConfirmingWritesEveryField)
{
    int changes = 0;
    // TakeOver changes the gauge without firing onChange, so this counter must stay at zero.
    gauge.onChange = [&](void*) { ++changes; };
    Fill();
    form.show();
    ChangeEverything();
    TakeOver();
    ExpectGaugeChangedEverywhere();
    EXPECT_EQ(gauge.Tag(), 60000);
    // The box was flipped off, so reportZones 3 becomes 2.
    ExpectReportOptions(2, 77, 9);
    EXPECT_EQ(changes, 0);
}

TEST_F(ConfigDialog, ConfirmingUnchangedKeepsEverything)
{
    Fill();
    TakeOver();
    EXPECT_EQ(gauge.Caption(), "pcs/h");
    EXPECT_EQ(gauge.Max(), 10000.0f);
    EXPECT_EQ(gauge.HighZone(), 90);
    EXPECT_EQ(gauge.LowZone(), 30);
    EXPECT_EQ(gauge.OKZoneColor(), clLime);
    EXPECT_EQ(gauge.Tag(), 3600000);
    ExpectReportOptions(3, 7, 5);
}

TEST_F(ConfigDialog, MaximumShowsAsTheNearestIntegerHalvesToEven)
{
    const std::pair<float, const char*> cases[] = {
        {12345.5f, "12346"}, {12344.5f, "12344"}, {12344.4f, "12344"}, {0.5f, "0"}, {1.5f, "2"}, {3e9f, "2147483647"},
    };
    for (const auto& [max, shown] : cases) {
        gauge.SetMax(max);
        Fill();
        EXPECT_EQ(form.seMax->Text(), shown) << max;
    }
    // Negative halves also round to even, so -2.5 gives -2 and -3.5 gives -4. -3e9 saturates at
    // INT32_MIN.
    EXPECT_EQ(TFormConfig::RoundMax(-2.5f), -2);
    EXPECT_EQ(TFormConfig::RoundMax(-3.5f), -4);
    EXPECT_EQ(TFormConfig::RoundMax(-3e9f), std::numeric_limits<std::int32_t>::min());
}

TEST_F(ConfigDialog, ZonePercentAbove100IsTakenOverAs100)
{
    Fill();
    form.show();
    Type(form.seZoneHigh, "150");
    // Leaving the field clamps 150 to its maximum of 100.
    Leave(form.seZoneHigh);
    EXPECT_EQ(form.seZoneHigh->Text(), "100");
    TakeOver();
    EXPECT_EQ(gauge.HighZone(), 100);

    // Also when OK comes (Alt+O) while the field is still being edited.
    Fill();
    // With the window active and the field focused, Alt+O reaches OK as a shortcut while the text
    // is unfinished. TakeOver still gets 300 clamped to 100.
    QApplication::setActiveWindow(&form);
    form.seZoneHigh->setFocus(Qt::OtherFocusReason);
    Type(form.seZoneHigh, "300");
    QTest::keyClick(form.seZoneHigh, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(form.bOK->isDown()); // pressed; the animated click ends later
    TakeOver();
    EXPECT_EQ(gauge.HighZone(), 100);
}

TEST_F(ConfigDialog, NegativeReportValuesShowAsZero)
{
    // Negative report values show as 0 and come back as 0.
    reportCount = -5;
    reportMinutes = -1;
    Fill();
    EXPECT_EQ(form.seReportCount->Text(), "0");
    EXPECT_EQ(form.seReportTimer->Text(), "0");
    TakeOver();
    EXPECT_EQ(reportCount, 0);
    EXPECT_EQ(reportMinutes, 0);
}

TEST_F(ConfigDialog, ZonesTickBoxIsBitZeroOnly)
{
    // Only bit zero follows the box. -1 unticked gives -2, and 0x7FFFFFFE, whose bit zero is
    // already clear, stays as it is.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{3, 2}, {-1, -2}, {0x7FFFFFFE, 0x7FFFFFFE}};
    for (const auto& [before, unticked] : cases) {
        reportZones = before;
        Fill();
        form.cbReportZones->setChecked(false);
        TakeOver();
        EXPECT_EQ(reportZones, unticked);
        form.cbReportZones->setChecked(true);
        TakeOver();
        EXPECT_EQ(reportZones, unticked | 1);
    }
}

TEST_F(ConfigDialog, BadMultiplierFailsAfterTheGaugeAndKeepsTheRest)
{
    Fill();
    ChangeEverything();
    // TakeOver writes the gauge, then parses the multiplier, then the report options. The throw
    // from "abc" stops it in between, so the gauge has changed but Tag and the report options have
    // not.
    Type(form.eMul, "abc");
    try {
        TakeOver();
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value.");
    }
    ExpectGaugeChangedEverywhere();
    EXPECT_EQ(gauge.Tag(), 3600000);
    ExpectReportOptions(3, 7, 5);

    // The multiplier follows StrToInt: leading spaces and hex prefixes pass, while a trailing
    // space, a value past INT32_MAX and empty text throw.
    const std::pair<const char*, std::int32_t> accepted[] = {{"  42", 42}, {"$1F", 31}, {"0x1F", 31}};
    for (const auto& [text, value] : accepted) {
        form.eMul->setText(text);
        TakeOver();
        EXPECT_EQ(gauge.Tag(), value) << text;
    }
    for (const char* text : {"42 ", "2147483648", ""}) {
        form.eMul->setText(text);
        EXPECT_THROW(TakeOver(), EConvertError) << text;
    }
}

TEST_F(ConfigDialog, RaisingTheLowZoneAboveTheValueRaisesFallBelowLow)
{
    // The value 5000 is half of 10000. Raising the low zone from 30 to 60 percent puts it below,
    // so onFallBelowLow fires once and no other crossing fires.
    gauge.SetValue(5000);
    int fallBelowLow = 0;
    int others = 0;
    gauge.onFallBelowLow = [&](void*) { ++fallBelowLow; };
    gauge.onRiseAboveLow = gauge.onRiseAboveHigh = gauge.onFallBelowHigh = [&](void*) { ++others; };
    Fill();
    Type(form.seZoneLow, "60");
    TakeOver();
    EXPECT_EQ(fallBelowLow, 1);
    EXPECT_EQ(others, 0);
}

TEST_F(ConfigDialog, ColourChooserStartsAtThePanelsColour)
{
    Fill();
    form.show();
    chooserAnswer.reset(); // cancelled
    // The chooser is cancelled for the OK panel, which keeps clLime, and the high panel gets
    // clBlue. starts records each panel's colour at its click, clLime then clRed.
    QTest::mouseClick(form.colorZoneOK, Qt::LeftButton);
    EXPECT_EQ(form.colorZoneOK->Color(), clLime);
    chooserAnswer = clBlue;
    QTest::mouseClick(form.colorZoneHigh, Qt::LeftButton);
    EXPECT_EQ(form.colorZoneHigh->Color(), clBlue);
    EXPECT_EQ(form.colorZoneLow->Color(), clYellow);
    EXPECT_EQ(starts, (std::vector<TColor>{clLime, clRed}));
    EXPECT_EQ(gauge.HighZoneColor(), clRed); // the gauge only after OK
}

TEST_F(ConfigDialog, TabOrderFollowsTheGroups)
{
    QWidget* order[] = {form.seMax,         form.eTitle,        form.eMul,       form.colorZoneLow,  form.seZoneLow,
                        form.colorZoneOK,   form.colorZoneHigh, form.seZoneHigh, form.cbReportZones, form.seReportCount,
                        form.seReportTimer, form.bOK,           form.seMax};
    form.show();
    QApplication::setActiveWindow(&form);
    form.seMax->setFocus(Qt::OtherFocusReason);
    // Tab from each widget must reach the next one. The final seMax checks that the order wraps
    // from OK back to the start.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        ASSERT_EQ(QApplication::focusWidget(), order[i]) << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), form.seMax);
}

} // namespace
