#pragma once

// The shift dialog: the shifts' start times, the target in pieces per shift
// (one for all, and optionally one for each shift in turn), the time without
// a piece that makes a stoppage, and the protocol's HALT/GO (bit 1) and
// LOST/FOUND (bit 2) report options. A start time or target that cannot be
// read is named below the fields and OK stays disabled until it is mended.
// The owner fills it, runs it and takes the values when it ended with OK;
// Esc, the close box and Alt+F4 end it without taking anything over, as in
// the configuration dialog.

#include "dialogs/TCheckBox.h"
#include "dialogs/TGroupBox.h"
#include "dialogs/TSpinEdit.h"
#include "shift/TShiftTargets.h"

#include <QtWidgets/QDialog>

#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// What the dialog shows and gives back.
struct TShiftDialogValues {
    std::string Shifts; // the start times as text, readable or not
    TShiftTargets Targets;
    std::string TargetsText;               // the per-shift list as stored, readable or not
    std::optional<std::int32_t> StopAfter; // seconds, 0 off; none: there are no stoppages here
    std::int32_t ReportZones = 1;          // all bits; the dialog shows bits 1 and 2
};

class TFormShift : public QDialog {
    Q_OBJECT
public:
    static constexpr std::int32_t LongestStopAfter = 2000000;

    explicit TFormShift(QWidget* parent = nullptr);

    void Fill(const TShiftDialogValues& values);
    // The fields' values; the report options keep the bits the dialog does
    // not show. Only meaningful when the fields can be read (OK enabled).
    TShiftDialogValues Values() const;
    // What is wrong with the fields, empty when nothing is.
    QString Problem() const;

    TGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* eStarts;
    QLabel* Label2;
    TSpinEdit* seTarget;
    QLabel* Label3;
    QLineEdit* eTargets;
    QLabel* lProblem;
    TGroupBox* GroupBox2;
    TCheckBox* cbStopAfter;
    TSpinEdit* seStopAfter;
    QLabel* Label4;
    TGroupBox* GroupBox3;
    TCheckBox* cbHaltGo;
    TCheckBox* cbLostFound;
    QPushButton* bOK;

private:
    void Check();
    std::int32_t reportZones_ = 1;
};
