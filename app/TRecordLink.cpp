/*
 * Builds the shift record's keeper and stoppage watch for the main window and loads the record
 * module only when first needed, remembering the result and any problem. The public constructor
 * derives the module folders, record path, system clock and zone from the executable and hands
 * them to the constructor used by tests. Construction reads StopAfter and Shifts, makes Finish the
 * orderly end's last step, wires the watch into the window and adds the recorder and watch as
 * count observers; the destructor undoes these before finishing. Each setter writes only its own
 * value.
 */
#include "app/TRecordLink.h"

#include "app/OrderlyEnd.h"
#include "app/mainwindow/TFormMain.h"
#include "platform/time/RegionalFormats.h"
#include "record/RecordModuleLoader.h"
#include "record/RecordPath.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtWidgets/QMessageBox>

#include <cstdio>

namespace {

// A message that does not stop the window: counting goes on under it.
void ShowOnce(QWidget* owner, const QString& text)
{
    // Parented to the owner and freed by WA_DeleteOnClose when closed; show returns at once
    // because the box is not modal.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Shift record"), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace

TRecordLink::TRecordLink(TFormMain& form, const QString& exeFile)
    : TRecordLink(
          form,
          [folders = RecordModuleFolders(QFileInfo(exeFile).absolutePath())](QString& problem) {
              return LoadRecordModule(folders, problem);
          },
          DefaultRecordPath(QFileInfo(exeFile).completeBaseName()), SystemUtcMs, QTimeZone::systemTimeZone(),
          [&form](const QString& text) { ShowOnce(&form, text); })
{
}

TRecordLink::TRecordLink(TFormMain& form, TModuleSource module, QString path, TUtcClock clock, QTimeZone zone,
                         std::function<void(const QString&)> tell)
    : form_(form)
    , moduleSource_(std::move(module))
    , path_(std::move(path))
    , clock_(clock)
    , zone_(zone)
    , tell_(std::move(tell))
    , keeper_(
          [this](QString& problem) -> std::unique_ptr<IRecordStore> {
              // The keeper asks for its store through here; a module that failed to load gives
              // null, with the problem set.
              IRecordModule* module = Module(problem);
              return module ? module->MakeStore(path_) : nullptr;
          },
          clock, zone)
{
    const TStoredSettings stored = ReadStoredSettings(form_.SettingsKey, form_.SettingsStoreFactory);
    stopAfter_ = stored.StopAfter;
    shifts_ = stored.Shifts;
    // Keeper problems go to tell_ until Finish swaps in standard error.
    keeper_.OnProblem = tell_;
    // Every orderly end, exit() included, writes the record's last batch,
    // also when the record's libraries were first used after the end was
    // set up.
    SetOrderlyEndFinish([this] { Finish(); });
    RenewOrderlyEndAtExit();
    keeper_.OnFirstUse = [] { RenewOrderlyEndAtExit(); };
    // A Shifts value that cannot be read is said once; the default plan is
    // used (and the history window names it).
    if (const TShiftPlan plan = TShiftPlan::ParseOrDefault(shifts_ ? QString::fromStdString(*shifts_) : QString());
        !plan.ReadWhole())
        std::fprintf(stderr, "%s\n", TShiftPlan::Unreadable(plan.Unread()).toLocal8Bit().constData());
    // A StopAfter never stored gives 0 here.
    watch_.SetStopAfter(StopAfter());
    watch_.OnBegan = [this] {
        keeper_.Recorder().StoppageBegan();
        form_.StoppageBegan();
    };
    watch_.OnEnded = [this](bool byPiece) { form_.StoppageEnded(byPiece); };
    // The destructor removes both observers before the keeper and watch go.
    form_.AddCountObserver(&keeper_.Recorder());
    form_.AddCountObserver(&watch_);
    form_.SetHistoryHandler([this] { OpenHistory(); });
}

TRecordLink::~TRecordLink()
{
    // Cleared first, so an orderly end after this link is gone no longer calls Finish on it.
    SetOrderlyEndFinish({});
    form_.SetHistoryHandler({});
    form_.RemoveCountObserver(&watch_);
    form_.RemoveCountObserver(&keeper_.Recorder());
    // The history window was given keeper_, so it goes before the record is finished.
    history_.reset();
    Finish();
}

bool TRecordLink::Finish()
{
    // The program is ending, maybe without a display: a problem now goes to
    // standard error.
    keeper_.OnProblem = [](const QString& text) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    };
    return keeper_.Finish();
}

void TRecordLink::SetStopAfter(std::int32_t seconds)
{
    stopAfter_ = seconds;
    watch_.SetStopAfter(seconds);
    // Only StopAfter is filled in; the other fields stay empty.
    TStoredSettings values;
    values.StopAfter = stopAfter_;
    Store(values);
}

void TRecordLink::SetShifts(const std::string& shifts)
{
    shifts_ = shifts;
    TStoredSettings values;
    values.Shifts = shifts_;
    Store(values);
}

void TRecordLink::Store(const TStoredSettings& values)
{
    WriteStoredSettings(form_.SettingsKey, values, RegionalFormats().ShortDate(Clock().Now()),
                        form_.SettingsStoreFactory);
}

IRecordModule* TRecordLink::Module(QString& problem)
{
    // The module is sought at most once: a failure is kept with its problem and given to every
    // later caller without a new try.
    if (!moduleTried_) {
        moduleTried_ = true;
        module_ = moduleSource_(moduleProblem_);
    }
    problem = moduleProblem_;
    return module_;
}

void TRecordLink::OpenHistory()
{
    if (!history_) {
        QString problem;
        IRecordModule* module = Module(problem);
        if (!module) {
            if (tell_)
                tell_(QStringLiteral("The history cannot be shown.\n%1").arg(problem));
            return;
        }
        // The window takes the Shifts in force now, or the default plan when they cannot be read;
        // a later SetShifts does not reach it.
        history_.reset(module->MakeHistoryWindow(keeper_, TShiftPlan::ParseOrDefault(QString::fromStdString(Shifts())),
                                                 zone_, clock_, &form_));
        // Renewed once the window exists, as after the keeper's first use.
        RenewOrderlyEndAtExit();
    } else
        QMetaObject::invokeMethod(history_.get(), "ShowToday");
    history_->show();
    history_->raise();
    history_->activateWindow();
}
