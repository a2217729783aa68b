#pragma once

#include "dialogs/TCheckBox.h"
#include "dialogs/TColorPanel.h"
#include "dialogs/TGroupBox.h"
#include "dialogs/TSpinEdit.h"
#include "platform/Types.h"

#include <QtWidgets/QDialog>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class TAnalogMeter;

// The configuration dialog: the gauge's scale, title, zone colours and zone
// boundaries, the rate multiplier (kept in the gauge's Tag) and the three
// report options. The owner fills it, runs it, and takes the values over when
// it ended with OK:
//     FormConfig->Fill(gauge, ReportZones, ReportCount, ReportMinutes);
//     if (FormConfig->exec() == QDialog::Accepted)
//         FormConfig->TakeOver(gauge, ReportZones, ReportCount, ReportMinutes);
// It ends with OK only through bOK (a click or Alt+O); Esc, the close box and
// Alt+F4 end it without taking anything over.
class TFormConfig : public QDialog {
    Q_OBJECT
public:
    // The colour chooser: runs with the start colour; the chosen colour, or
    // nothing when the user cancelled. Tests put a scripted one in its place.
    using TColorChooser = std::function<std::optional<TColor>(TColor start, QWidget* parent)>;

    explicit TFormConfig(QWidget* parent = nullptr);

    // Fills every field from the current values.
    void Fill(const TAnalogMeter& gauge, std::int32_t reportZones, std::int32_t reportCount,
              std::int32_t reportMinutes);
    // Writes the fields back through the gauge's setters, in a fixed order:
    // zone colours (high, low, OK), caption, maximum, high zone, low zone,
    // multiplier, then the report options. Throws EConvertError when the
    // multiplier text is not an integer; what came before it stays applied,
    // the multiplier and the report options keep their values.
    void TakeOver(TAnalogMeter& gauge, std::int32_t& reportZones, std::int32_t& reportCount,
                  std::int32_t& reportMinutes);

    // A click on any of the three colour swatches.
    void colorZoneLowClick(TColorPanel* sender);
    // Esc (27) closes the dialog without taking anything over.
    void FormKeyPress(char key);
    void bOKClick();

    // The platform's colour chooser by default.
    TColorChooser ColorDialog1;

    TGroupBox* GroupBox1;
    QLabel* Label2;
    TSpinEdit* seMax;
    QLabel* Label5;
    QLineEdit* eTitle;
    QLabel* Label6;
    QLineEdit* eMul;
    QLabel* Label1;
    TColorPanel* colorZoneLow;
    TSpinEdit* seZoneLow;
    QLabel* Label3;
    TColorPanel* colorZoneOK;
    QLabel* Label4;
    TColorPanel* colorZoneHigh;
    TSpinEdit* seZoneHigh;
    TGroupBox* GroupBox2;
    TCheckBox* cbReportZones;
    QLabel* Label7;
    TSpinEdit* seReportCount;
    QLabel* Label8;
    TSpinEdit* seReportTimer;
    QPushButton* bOK;

    // The gauge's maximum as the integer the field shows: the nearest
    // integer, halves to even, kept within the 32-bit range.
    static std::int32_t RoundMax(float max);
};
