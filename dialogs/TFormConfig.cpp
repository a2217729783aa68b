/*
 * Builds the configuration dialog at fixed pixel positions and moves values between it and a
 * TAnalogMeter plus three report integers. Fill copies the current values into the fields. After
 * the dialog has run, TakeOver commits any pending spin-edit text and writes everything back. The
 * three swatches share one click handler that calls the replaceable ColorDialog1. Esc reaches
 * FormKeyPress through TDialogKeys, and OK reaches bOKClick.
 */
#include "dialogs/TFormConfig.h"

#include "dialogs/DialogFields.h"
#include "dialogs/DialogFlags.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/DialogFont.h"
#include "dialogs/StrToInt.h"
#include "dialogs/TDialogKeys.h"
#include "dialogs/TCheckBox.h"
#include "gauge/TAnalogMeter.h"
#include "platform/desktop/SystemColors.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cmath>
#include <iterator>
#include <limits>

namespace {

// A swatch at a fixed place with a shared tooltip; its colour is set right after construction.
TColorPanel* MakeSwatch(QWidget* parent, const QRect& place, TColor color)
{
    auto* panel = new TColorPanel(parent);
    panel->setGeometry(place);
    panel->SetColor(color);
    panel->setToolTip(QStringLiteral("Zone color"));
    return panel;
}

// The default ColorDialog1: an invalid QColor from the platform dialog means it was cancelled, and
// that is reported as no colour.
std::optional<TColor> PlatformColorChooser(TColor start, QWidget* parent)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(start), parent);
    if (!chosen.isValid())
        return std::nullopt;
    return FromQColor(chosen);
}

// Keeps the low eight bits, e.g. 300 gives 44 and 100 stays 100.
std::uint8_t LowByte(std::int32_t value)
{
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFu);
}

} // namespace

TFormConfig::TFormConfig(QWidget* parent)
    : QDialog(parent, DialogFlags())
    , ColorDialog1(PlatformColorChooser)
{
    SetUpDialogFrame(*this, QStringLiteral("Configuration"), QSize(132, 272));

    GroupBox1 = new TGroupBox(QStringLiteral("Speeder"), this);
    GroupBox1->setGeometry(2, 0, 127, 155);
    Label2 = PlaceLabel(GroupBox1, QStringLiteral("Maximum:"), 8, 16);
    seMax = MakeSpinEdit(GroupBox1, QRect(59, 8, 62, 22), 0, 0, 10000, QString());
    Label5 = PlaceLabel(GroupBox1, QStringLiteral("Title:"), 8, 35);
    eTitle = MakeEdit(GroupBox1, QRect(34, 32, 86, 21), QStringLiteral("тыс.шт/час"),
                      QStringLiteral("Title of Speedometr"));
    Label6 = PlaceLabel(GroupBox1, QStringLiteral("Multiple:"), 8, 59);
    eMul = MakeEdit(GroupBox1, QRect(48, 56, 73, 21), QStringLiteral("3600000"),
                    QStringLiteral("Multiple of speedometr"));
    Label1 = PlaceLabel(GroupBox1, QStringLiteral("Low:"), 8, 84);
    colorZoneLow = MakeSwatch(GroupBox1, QRect(32, 80, 44, 22), clRed);
    seZoneLow = MakeSpinEdit(GroupBox1, QRect(80, 80, 41, 22), 0, 100, 30, QStringLiteral("Zone percent"));
    Label3 = PlaceLabel(GroupBox1, QStringLiteral(" Ok:"), 8, 108);
    colorZoneOK = MakeSwatch(GroupBox1, QRect(32, 104, 44, 22), clLime);
    Label4 = PlaceLabel(GroupBox1, QStringLiteral("High:"), 5, 132);
    colorZoneHigh = MakeSwatch(GroupBox1, QRect(32, 128, 44, 22), clYellow);
    seZoneHigh = MakeSpinEdit(GroupBox1, QRect(80, 128, 41, 22), 0, 100, 90, QStringLiteral("Zone  percent"));

    GroupBox2 = new TGroupBox(QStringLiteral("Report"), this);
    GroupBox2->setGeometry(2, 158, 127, 82);
    cbReportZones = new TCheckBox(QStringLiteral("Zones"), GroupBox2);
    cbReportZones->setGeometry(8, 13, 65, 17);
    cbReportZones->setToolTip(QStringLiteral("If zones"));
    cbReportZones->setChecked(true);
    Label7 = PlaceLabel(GroupBox2, QStringLiteral("Counter:"), 8, 35);
    seReportCount = MakeSpinEdit(GroupBox2, QRect(48, 32, 73, 22), 0, 1000000000, 0,
                                 QStringLiteral("Every N counters"));
    Label8 = PlaceLabel(GroupBox2, QStringLiteral("Timer:"), 16, 59);
    seReportTimer = MakeSpinEdit(GroupBox2, QRect(48, 56, 73, 22), 0, 1000000000, 1, QStringLiteral("Every N minutes"));

    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setGeometry(30, 244, 75, 25);
    // Not the default button: Enter in a field does not end the dialog.
    bOK->setAutoDefault(false);
    bOK->setDefault(false);
    connect(bOK, &QPushButton::clicked, this, &TFormConfig::bOKClick);

    // One handler serves all three swatches; the sender decides which swatch receives the chosen
    // colour.
    for (TColorPanel* panel : {colorZoneLow, colorZoneOK, colorZoneHigh})
        panel->OnClick = [this](void* sender) { colorZoneLowClick(static_cast<TColorPanel*>(sender)); };

    // Tab visits the fields row by row, with each swatch between its neighbours, and ends at OK;
    // labels and group boxes are left out.
    QWidget* order[] = {seMax,         eTitle,     eMul,          colorZoneLow,  seZoneLow,     colorZoneOK,
                        colorZoneHigh, seZoneHigh, cbReportZones, seReportCount, seReportTimer, bOK};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The dialog owns this object through its QObject parent; 27 is the code FormKeyPress treats
    // as Esc.
    new TDialogKeys(this, bOK, [this] { FormKeyPress(27); });
}

std::int32_t TFormConfig::RoundMax(float max)
{
    const double x = max;
    // NaN has no nearest integer, so it shows as 0.
    if (std::isnan(x))
        return 0;
    double r = std::floor(x + 0.5);
    // floor(x + 0.5) rounds halves up, and an odd result from an exact half steps back down. So
    // 2.5 gives 3 and then 2, 3.5 gives 4 and stays, and -3.5 gives -3 and then -4.
    if (r - x == 0.5 && std::fmod(r, 2.0) != 0.0)
        r -= 1.0; // a half goes to the even neighbour
    // Infinities and values beyond the range saturate here, so the cast below only sees values
    // within range.
    if (r >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

void TFormConfig::Fill(const TAnalogMeter& gauge, std::int32_t reportZones, std::int32_t reportCount,
                       std::int32_t reportMinutes)
{
    colorZoneHigh->SetColor(gauge.HighZoneColor());
    colorZoneLow->SetColor(gauge.LowZoneColor());
    colorZoneOK->SetColor(gauge.OKZoneColor());
    eTitle->setText(QString::fromStdString(gauge.Caption()));
    // E.g. a maximum of 99.5 shows as 100, and 100.5 also shows as 100.
    seMax->SetValue(RoundMax(gauge.Max()));
    seZoneHigh->SetValue(gauge.HighZone());
    seZoneLow->SetValue(gauge.LowZone());
    eMul->setText(QString::number(gauge.Tag()));
    // Only bit 0 of reportZones belongs to this dialog; TakeOver keeps the other bits.
    cbReportZones->setChecked((static_cast<std::uint32_t>(reportZones) & 1u) != 0);
    seReportCount->SetValue(reportCount);
    seReportTimer->SetValue(reportMinutes);
}

void TFormConfig::TakeOver(TAnalogMeter& gauge, std::int32_t& reportZones, std::int32_t& reportCount,
                           std::int32_t& reportMinutes)
{
    // A field still being edited (OK pressed with Alt+O) is settled as if it
    // had been left, so a percentage typed beyond 100 counts as 100.
    for (TSpinEdit* spin : {seMax, seZoneHigh, seZoneLow, seReportCount, seReportTimer})
        spin->Commit();

    gauge.SetHighZoneColor(colorZoneHigh->Color());
    gauge.SetLowZoneColor(colorZoneLow->Color());
    gauge.SetOKZoneColor(colorZoneOK->Color());
    gauge.SetCaption(eTitle->text().toStdString());
    // The integer field goes back into the float maximum, so a fractional maximum read by Fill
    // comes back rounded.
    gauge.SetMax(static_cast<float>(seMax->Value()));
    gauge.SetHighZone(LowByte(seZoneHigh->Value()));
    gauge.SetLowZone(LowByte(seZoneLow->Value()));
    // The multiplier accepts signed decimal, $ or 0x hexadecimal, e.g. "$E10" is 3600.
    gauge.SetTag(StrToInt(eMul->text().toStdString()));
    const std::uint32_t zones = static_cast<std::uint32_t>(reportZones);
    // Bit 0 is replaced by the check box and the other bits keep their values, e.g. 6 with the box
    // checked gives 7, and 7 unchecked gives 6.
    reportZones = static_cast<std::int32_t>((zones & ~1u) | (cbReportZones->isChecked() ? 1u : 0u));
    reportCount = seReportCount->Value();
    reportMinutes = seReportTimer->Value();
}

void TFormConfig::colorZoneLowClick(TColorPanel* sender)
{
    // A null sender or an empty chooser does nothing, and a cancelled choice leaves the swatch's
    // colour as it was.
    if (!sender || !ColorDialog1)
        return;
    if (const auto chosen = ColorDialog1(sender->Color(), this))
        sender->SetColor(*chosen);
}

void TFormConfig::FormKeyPress(char key)
{
    // Any other key is ignored.
    if (key == 27)
        reject();
}

void TFormConfig::bOKClick()
{
    accept();
}
