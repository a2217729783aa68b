/*
 * Builds the shift dialog and moves a TShiftDialogValues into and out of it. Fill loads the fields
 * and runs Check, and every edit of the start or per-shift target text runs Check again. Check
 * shows Problem's message below the fields and enables OK only while that message is empty. Values
 * reads the fields back, normalises the start times and target list to their stored text, and
 * merges the two shown report bits into the bits kept from Fill.
 */
#include "dialogs/TFormShift.h"

#include "dialogs/DialogFields.h"
#include "dialogs/DialogFlags.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/DialogFont.h"
#include "dialogs/TDialogKeys.h"
#include "shift/TShiftTimes.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <iterator>

namespace {

// These are the bits of ReportZones that the dialog shows; all other bits pass through
// reportZones_ unchanged.
constexpr std::uint32_t kHaltGo = 2;
constexpr std::uint32_t kLostFound = 4;

} // namespace

TFormShift::TFormShift(QWidget* parent)
    : QDialog(parent, DialogFlags())
{
    SetUpDialogFrame(*this, QStringLiteral("Shift"), QSize(170, 262));

    GroupBox1 = new TGroupBox(QStringLiteral("Shifts"), this);
    GroupBox1->setGeometry(2, 0, 165, 122);
    Label1 = PlaceLabel(GroupBox1, QStringLiteral("Starts:"), 8, 16);
    eStarts = MakeEdit(GroupBox1, QRect(48, 12, 110, 21), QString(),
                       QStringLiteral("Shift starts, HH:MM separated by commas"));
    Label2 = PlaceLabel(GroupBox1, QStringLiteral("Target:"), 8, 40);
    seTarget = MakeSpinEdit(GroupBox1, QRect(48, 36, 110, 22), 0, 2147483647, 0,
                            QStringLiteral("Pieces per shift, 0 off"));
    Label3 = PlaceLabel(GroupBox1, QStringLiteral("Each:"), 8, 64);
    eTargets = MakeEdit(GroupBox1, QRect(48, 60, 110, 21), QString(),
                        QStringLiteral("A target for each shift in turn, separated by commas; "
                                       "empty: the target above"));
    lProblem = new QLabel(GroupBox1);
    lProblem->setGeometry(8, 84, 150, 34);
    lProblem->setWordWrap(true);
    lProblem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Problem texts show in dark red through the label's palette.
    QPalette red = lProblem->palette();
    red.setColor(QPalette::WindowText, QColor(0xA0, 0, 0));
    lProblem->setPalette(red);

    GroupBox2 = new TGroupBox(QStringLiteral("Stoppage"), this);
    GroupBox2->setGeometry(2, 124, 165, 42);
    cbStopAfter = MakeCheckBox(GroupBox2, QStringLiteral("After"), QRect(8, 16, 50, 17),
                               QStringLiteral("A run without a piece for so long is stopped still"));
    seStopAfter = MakeSpinEdit(GroupBox2, QRect(60, 13, 76, 22), 1, LongestStopAfter, 60,
                               QStringLiteral("Seconds without a piece"));
    Label4 = PlaceLabel(GroupBox2, QStringLiteral("s"), 142, 17);

    GroupBox3 = new TGroupBox(QStringLiteral("Report"), this);
    GroupBox3->setGeometry(2, 168, 165, 60);
    cbHaltGo = MakeCheckBox(GroupBox3, QStringLiteral("HALT / GO"), QRect(8, 15, 150, 17),
                            QStringLiteral("Protocol a stoppage and the piece that ends it"));
    cbLostFound = MakeCheckBox(GroupBox3, QStringLiteral("LOST / FOUND"), QRect(8, 36, 150, 17),
                               QStringLiteral("Protocol a lost port and its return"));

    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setGeometry(47, 234, 75, 25);
    // Not the default button: Enter in a field does not end the dialog.
    bOK->setAutoDefault(false);
    bOK->setDefault(false);
    connect(bOK, &QPushButton::clicked, this, [this] {
        // Accepts only while Problem finds nothing, the same test Check uses to enable the button.
        if (Problem().isEmpty())
            accept();
    });

    connect(eStarts, &QLineEdit::textChanged, this, [this] { Check(); });
    connect(eTargets, &QLineEdit::textChanged, this, [this] { Check(); });
    // The seconds field is usable only while its box is checked; Fill sets the initial enabled
    // state itself, because toggled is emitted only on a change.
    connect(cbStopAfter, &QCheckBox::toggled, seStopAfter, &QWidget::setEnabled);

    QWidget* order[] = {eStarts, seTarget, eTargets, cbStopAfter, seStopAfter, cbHaltGo, cbLostFound, bOK};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    new TDialogKeys(this, bOK, [this] { reject(); });
}

void TFormShift::Fill(const TShiftDialogValues& values)
{
    eStarts->setText(QString::fromStdString(values.Shifts));
    // When Targets has no single value for all shifts, the field shows 0, which its tooltip calls
    // off.
    seTarget->SetValue(values.Targets.All().value_or(0));
    eTargets->setText(QString::fromStdString(values.TargetsText));
    const bool stoppages = values.StopAfter.has_value();
    // No StopAfter value means there are no stoppages here: the group is disabled with an
    // explanation, and Values then leaves StopAfter empty.
    GroupBox2->setEnabled(stoppages);
    GroupBox2->setToolTip(stoppages ? QString()
                                    : QStringLiteral("Stoppages are kept by the shift record, which this "
                                                     "program does not have."));
    cbStopAfter->setChecked(values.StopAfter.value_or(0) > 0);
    // An absent, zero or negative value gives an unchecked box over 60 seconds; 90 gives a checked
    // box over 90.
    seStopAfter->SetValue(values.StopAfter.value_or(0) > 0 ? *values.StopAfter : 60);
    seStopAfter->setEnabled(cbStopAfter->isChecked());
    // The whole value is kept so that Values can return the bits the dialog does not show.
    reportZones_ = values.ReportZones;
    const auto zones = static_cast<std::uint32_t>(values.ReportZones);
    cbHaltGo->setChecked((zones & kHaltGo) != 0);
    cbLostFound->setChecked((zones & kLostFound) != 0);
    // Called explicitly so that the problem label and OK match the filled fields even if no
    // textChanged arrived.
    Check();
    eStarts->setFocus();
}

QString TFormShift::Problem() const
{
    std::string wrong;
    // Parse leaves the offending piece in `wrong`; no result together with an empty `wrong` is
    // taken to mean there was no start at all.
    const auto times = TShiftTimes::Parse(eStarts->text().toStdString(), &wrong);
    if (!times)
        return wrong.empty() ? QStringLiteral("The shifts need a start (HH:MM).")
                             : QStringLiteral("Starts: \"%1\" is not a time HH:MM.").arg(QString::fromStdString(wrong));
    const auto list = TShiftTargets::ParseList(eTargets->text().toStdString(), &wrong);
    if (!list)
        return QStringLiteral("Each: \"%1\" is not a number of pieces.").arg(QString::fromStdString(wrong));
    // More targets than shifts is refused, but fewer is accepted, e.g. 2 targets for 3 shifts
    // passes.
    if (list->size() > times->Size())
        return QStringLiteral("Each: %1 targets for %2 shifts.").arg(list->size()).arg(times->Size());
    return {};
}

void TFormShift::Check()
{
    const QString problem = Problem();
    lProblem->setText(problem);
    bOK->setEnabled(problem.isEmpty());
}

TShiftDialogValues TFormShift::Values() const
{
    TShiftDialogValues v;
    // Unreadable start text falls back to the defaults, and the stored text is the parsed times'
    // own Text(), not the raw entry.
    v.Shifts = TShiftTimes::Parse(eStarts->text().toStdString()).value_or(TShiftTimes::Defaults()).Text();
    const auto list = TShiftTargets::ParseList(eTargets->text().toStdString());
    seTarget->Commit();
    // An unreadable list counts as empty.
    v.Targets = TShiftTargets(seTarget->Value(), list.value_or(std::vector<TShiftTargets::TTarget>{}));
    v.TargetsText = TShiftTargets::ListText(v.Targets.PerShift());
    if (GroupBox2->isEnabled()) {
        seStopAfter->Commit();
        // An unchecked box gives 0, meaning off, whatever the seconds field shows.
        v.StopAfter = cbStopAfter->isChecked() ? seStopAfter->Value() : 0;
    }
    // E.g. reportZones_ 7 with HALT/GO unchecked and LOST/FOUND checked: 7 & ~6 gives 1, then
    // OR-ing in 4 gives 5.
    std::uint32_t zones = static_cast<std::uint32_t>(reportZones_) & ~(kHaltGo | kLostFound);
    zones |= (cbHaltGo->isChecked() ? kHaltGo : 0u) | (cbLostFound->isChecked() ? kLostFound : 0u);
    v.ReportZones = static_cast<std::int32_t>(zones);
    return v;
}
