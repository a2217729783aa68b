/*
 * Connects the shift pace to the main window. The constructor reads the stored Shifts, Target and
 * ShiftTargets into pace_, adds the menu command, builds the readout label inside the count panel,
 * wires two single-shot timers to Refresh and registers as a count observer. Pieces reach OnPiece,
 * which arms the 100 ms refresh_ timer only if it is idle. Refresh recomputes state_, places the
 * readout and arms step_ for the pace's next change. The dialog path runs Shift1Click, then Apply:
 * Apply compares the dialog's values with Current() and stores only what differs, while a lent
 * TRecordPart takes over storing the plan and seeds the shift's count.
 */
#include "app/TShiftLink.h"

#include "app/TApplication.h"
#include "app/TStoredSettings.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "platform/time/RegionalFormats.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtGui/QFontMetrics>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>

namespace {

// The plan of a stored text: the default when there is none or it cannot be
// read.
TShiftTimes TimesOf(const std::optional<std::string>& stored)
{
    // With no stored text, and with text that does not parse, the default plan is used.
    if (!stored)
        return TShiftTimes::Defaults();
    return TShiftTimes::Parse(*stored).value_or(TShiftTimes::Defaults());
}

// An unreadable list leaves perShift empty, so only the overall Target applies; the message quotes
// both the list and the item that failed.
TShiftTargets TargetsOf(const std::optional<std::int32_t>& target, const std::optional<std::string>& list)
{
    std::vector<TShiftTargets::TTarget> perShift;
    if (list) {
        std::string wrong;
        if (auto read = TShiftTargets::ParseList(*list, &wrong))
            perShift = std::move(*read);
        else
            std::fprintf(stderr,
                         "The setting ShiftTargets, \"%s\", cannot be read (\"%s\" is not a number of pieces); "
                         "the setting Target stands for every shift.\n",
                         list->c_str(), wrong.c_str());
    }
    // An unstored Target becomes 0, which the settings treat as no target.
    return TShiftTargets(target.value_or(0), std::move(perShift));
}

// Gives the difference an explicit sign, using U+2212 rather than a hyphen for negatives: 0 gives
// "±0", 12 gives "+12" and -7 gives "−7".
QString Signed(std::int64_t n)
{
    if (n == 0)
        return QStringLiteral("\u00b10");
    return (n > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + QString::number(n > 0 ? n : -n);
}

} // namespace

// The zone is captured once, when the clock is made. The second function returns the zone's offset
// in seconds at the given UTC instant, so a daylight-saving change is reflected per instant.
TLocalClock TShiftLink::SystemClock()
{
    return TLocalClock(
        [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        },
        [zone = QTimeZone::systemTimeZone()](std::int64_t utcMs) {
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc());
            return static_cast<std::int32_t>(zone.offsetFromUtc(at));
        });
}

// pace_ starts from the default plan and no targets; the stored values replace them a few lines
// below.
TShiftLink::TShiftLink(TFormMain& form, TLocalClock clock)
    : form_(form)
    , pace_(TShiftTimes::Defaults(), TShiftTargets(), std::move(clock))
{
    const TStoredSettings stored = ReadStoredSettings(form.SettingsKey, form.SettingsStoreFactory);
    shifts_ = stored.Shifts;
    target_ = stored.Target;
    shiftTargets_ = stored.ShiftTargets;
#ifndef PIECECOUNT_RECORD
    // Where the record is kept, its link says this, once.
    if (shifts_ && !TShiftTimes::Parse(*shifts_))
        std::fprintf(stderr, "%s\n", TShiftTimes::Unreadable(*shifts_).c_str());
#endif
    // Times go in before targets, because HasTargets counts targets against the plan's size.
    pace_.SetTimes(TimesOf(shifts_));
    pace_.SetTargets(TargetsOf(target_, shiftTargets_));

    // "Shift .." right below "Configuration ..", and its key.
    std::tie(Shift1, mShift) = form.AddCommand(QStringLiteral("Shift"), QKeySequence(Qt::CTRL | Qt::Key_F),
                                               form.Protocol1, this, [this] { Shift1Click(); });

    // The readout sits in the count panel's lower right corner, below the
    // digits' line, on a black chip that stays black when the panel turns
    // amber in a stoppage.
    PaceReadout = new QLabel(form.Label_Counter);
    QFont f = PaceReadout->font();
    f.setPixelSize(11);
    f.setBold(true);
    PaceReadout->setFont(f);
    PaceReadout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without auto-fill, the black Window colour would not be painted and the panel's amber would
    // show through.
    PaceReadout->setAutoFillBackground(true);
    QPalette black = PaceReadout->palette();
    black.setColor(QPalette::Window, Qt::black);
    PaceReadout->setPalette(black);
    // The readout stays hidden until Refresh finds a target.
    PaceReadout->setVisible(false);
    // Lets eventFilter add the pace to the count panel's tooltip.
    form.Label_Counter->installEventFilter(this);

    // Because OnPiece starts this timer only when it is idle, a burst of pieces gives at most one
    // Refresh per RefreshMs.
    refresh_.setSingleShot(true);
    refresh_.setInterval(RefreshMs);
    connect(&refresh_, &QTimer::timeout, this, [this] { Refresh(); });
    // step_ has no fixed interval: each Refresh starts it with the wait until the next change.
    step_.setSingleShot(true);
    connect(&step_, &QTimer::timeout, this, [this] { Refresh(); });

    form.AddCountObserver(this);
    // Shows the starting state and arms step_ for the first time.
    Refresh();
}

// Observer and filter are removed before the objects they reach are deleted, so no callback lands
// on a half-destroyed link.
TShiftLink::~TShiftLink()
{
    form_.RemoveCountObserver(this);
    form_.Label_Counter->removeEventFilter(this);
    delete FormShift;
    delete PaceReadout;
    delete mShift;
    delete Shift1;
}

std::string TShiftLink::ShiftsText() const
{
    // Returns the stored text as is, even when it cannot be parsed.
    return shifts_.value_or(TShiftTimes::Default);
}

// The record first receives the current targets, so its history matches them. It is asked for
// earlier pieces only when some shift has a target.
void TShiftLink::SetRecord(TRecordPart part)
{
    record_ = std::move(part);
    if (record_.SetTargets)
        record_.SetTargets(pace_.Targets());
    if (HasTargets())
        Seed();
    Refresh();
}

void TShiftLink::Seed()
{
    // No seed when the record lends no Pieces function, or when it returns none because it cannot
    // be read.
    if (!record_.Pieces)
        return;
    const TShiftState s = pace_.Now();
    if (const auto pieces = record_.Pieces(s.BeginUtcMs, s.NowUtcMs))
        pace_.Seed(s.BeginUtcMs, *pieces);
}

void TShiftLink::OnPiece(std::int32_t count, std::uint32_t tick)
{
    // The count is taken at once; only the display waits for the timer.
    pace_.OnPiece(count, tick);
    if (!refresh_.isActive())
        refresh_.start();
}

QString TShiftLink::PaceText() const
{
    const TShiftState& s = state_;
    // With a Difference of -10 this gives, say, "Shift B: 120 pieces\nExpected by now: 130 of
    // 500\n10 behind"; a positive Difference reads "ahead" and 0 reads "On target".
    if (!s.Target)
        return {};
    const std::int64_t d = s.Difference();
    return QStringLiteral("Shift %1: %2 pieces\nExpected by now: %3 of %4\n%5")
        .arg(QString::fromStdString(s.Name))
        .arg(s.Count)
        .arg(s.Expected)
        .arg(*s.Target)
        .arg(d == 0 ? QStringLiteral("On target")
                    : QStringLiteral("%1 %2")
                          .arg(d > 0 ? d : -d)
                          .arg(d > 0 ? QStringLiteral("ahead") : QStringLiteral("behind")));
}

void TShiftLink::Refresh()
{
    // Stops a pending piece refresh, since this call already shows the newest state.
    refresh_.stop();
    state_ = pace_.Now();
    if (state_.Target) {
        const std::int64_t d = state_.Difference();
        PaceReadout->setText(Signed(d));
        QPalette p = PaceReadout->palette();
        // Red only below zero; on target counts as green.
        p.setColor(QPalette::WindowText, d < 0 ? QColor(255, 80, 64) : QColor(64, 208, 64));
        PaceReadout->setPalette(p);
        PaceReadout->setToolTip(PaceText());
        const QSize size(PaceReadout->sizeHint().width() + 4, 13);
        const QRect panel = form_.Label_Counter->rect();
        // Sits 3 px inside the right edge and 2 px above the bottom, 13 px tall. For example, with
        // rect right 199, bottom 59 and a hint width of 30: width 34, x = 162, y = 44.
        PaceReadout->setGeometry(panel.right() - 3 - size.width(), panel.bottom() - 2 - size.height(), size.width(),
                                 size.height());
    }
    // Also hidden while the count's digits would run into it.
    PaceReadout->setVisible(state_.Target.has_value() && !CoversTheCount());
    // The next step of the expected count, or the shift's end.
    const std::int64_t wait = pace_.NextChangeUtcMs() - state_.NowUtcMs;
    // The clamp waits at least StepMs, even when the change is due now or already past, and at
    // most a day: 250 ms becomes 1000, and 3 h stays 10800000.
    step_.start(static_cast<int>(std::clamp<std::int64_t>(wait, StepMs, 86400000)));
    emit PaceChanged();
}

bool TShiftLink::CoversTheCount() const
{
    // A count of nine or ten digits reaches the corner: the count goes first.
    const TPanel* panel = form_.Label_Counter;
    // This assumes the caption is centred. With the centre at x 100 and a 180 px caption, 100 + 90
    // + 4 = 194 lies past a readout at 162, so the readout is hidden.
    const int half = QFontMetrics(panel->font()).horizontalAdvance(panel->Caption()) / 2;
    return panel->rect().center().x() + half + 4 > PaceReadout->x();
}

bool TShiftLink::eventFilter(QObject* watched, QEvent* event)
{
    // The count panel's tooltip tells the pace below its own text.
    if (watched == form_.Label_Counter && event->type() == QEvent::ToolTip && state_.Target) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString own = form_.Label_Counter->toolTip();
        QToolTip::showText(help->globalPos(), own.isEmpty() ? PaceText() : own + QLatin1Char('\n') + PaceText(),
                           form_.Label_Counter);
        // Returning true stops the panel from showing its own tooltip on top of this one.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

TShiftDialogValues TShiftLink::Current() const
{
    TShiftDialogValues v;
    v.Shifts = ShiftsText();
    v.Targets = pace_.Targets();
    // Only what the user typed; an unstored list shows as empty.
    v.TargetsText = shiftTargets_.value_or("");
    // StopAfter stays empty unless the record lends it, and Apply then leaves the stop time alone.
    if (record_.StopAfter)
        v.StopAfter = record_.StopAfter();
    v.ReportZones = form_.ReportZones;
    return v;
}

void TShiftLink::Shift1Click()
{
    // Made once and kept; each opening refills it from the current values.
    if (!FormShift)
        FormShift = new TFormShift(&form_);
    FormShift->Fill(Current());
    const int result = FormShift->exec();
    // Runs whatever the dialog's result.
    form_.DialogClosed();
    if (result == QDialog::Accepted)
        Apply(FormShift->Values());
}

void TShiftLink::Apply(const TShiftDialogValues& values)
{
    const TShiftDialogValues now = Current();
    TStoredSettings changed;
    const bool newShifts = values.Shifts != now.Shifts;
    if (newShifts) {
        shifts_ = values.Shifts;
        pace_.SetTimes(TimesOf(shifts_));
        // Where the record lends SetShifts, it stores the plan; otherwise the link stores the plan
        // itself.
        if (record_.SetShifts)
            record_.SetShifts(values.Shifts);
        else
            changed.Shifts = shifts_;
    }
    const bool hadTargets = HasTargets();
    if (values.Targets.All() != now.Targets.All())
        changed.Target = target_ = values.Targets.All().value_or(0);
    if (values.TargetsText != now.TargetsText)
        changed.ShiftTargets = shiftTargets_ = values.TargetsText;
    // Pace and record take the targets only when they differ, whatever part of them changed.
    if (values.Targets != now.Targets) {
        pace_.SetTargets(values.Targets);
        if (record_.SetTargets)
            record_.SetTargets(values.Targets);
    }
    // The report bits first: a new stoppage time may find the line standing
    // still at once, and its HALT line follows the new bit.
    form_.ReportZones = values.ReportZones;
    // Only when both the record and the dialog have a stop time and the two differ.
    if (values.StopAfter && now.StopAfter && *values.StopAfter != *now.StopAfter && record_.SetStopAfter)
        record_.SetStopAfter(*values.StopAfter);
    // Writes only when one of the link's own settings changed.
    if (changed.Shifts || changed.Target || changed.ShiftTargets)
        Store(changed);
    // Seeds after a new plan, since the shift in progress may differ, or when targets have just
    // appeared; otherwise the running count is kept.
    if (HasTargets() && (newShifts || !hadTargets))
        Seed();
    Refresh();
}

void TShiftLink::Store(const TStoredSettings& values)
{
    // Empty fields of values are not written; Date always gets today's short date.
    WriteStoredSettings(form_.SettingsKey, values, RegionalFormats().ShortDate(Clock().Now()),
                        form_.SettingsStoreFactory);
}
