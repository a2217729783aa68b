#include "app/TRecordLink.h"

#include "app/TFormMain.h"
#include "history/THistoryWindow.h"

#include <QtWidgets/QMessageBox>

namespace {

// A message that does not stop the window: counting goes on under it.
void ShowOnce(QWidget* owner, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Shift record"), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace

TRecordLink::TRecordLink(TFormMain& form, const QString& exeBaseName)
    : TRecordLink(form, std::make_unique<TRecordStore>(TRecordStore::DefaultPath(exeBaseName)), SystemUtcMs,
                  QTimeZone::systemTimeZone(), [&form](const QString& text) { ShowOnce(&form, text); })
{
}

TRecordLink::TRecordLink(TFormMain& form, std::unique_ptr<TRecordStore> store, TUtcClock clock, QTimeZone zone,
                         std::function<void(const QString&)> tell)
    : form_(form)
    , clock_(clock)
    , zone_(zone)
    , keeper_(std::move(store), clock, zone)
{
    keeper_.OnProblem = std::move(tell);
    keeper_.Open();
    watch_.SetStopAfter(form_.StopAfter());
    watch_.OnBegan = [this] {
        keeper_.Recorder().StoppageBegan();
        form_.StoppageBegan();
    };
    watch_.OnEnded = [this](bool byPiece) { form_.StoppageEnded(byPiece); };
    form_.AddCountObserver(&keeper_.Recorder());
    form_.AddCountObserver(&watch_);
    form_.SetHistoryHandler([this] { OpenHistory(); });
}

TRecordLink::~TRecordLink()
{
    form_.SetHistoryHandler({});
    form_.RemoveCountObserver(&watch_);
    form_.RemoveCountObserver(&keeper_.Recorder());
    history_.reset();
    keeper_.Write();
}

THistoryWindow* TRecordLink::History() const
{
    return history_.get();
}

void TRecordLink::OpenHistory()
{
    if (!history_)
        history_ = std::make_unique<THistoryWindow>(keeper_, TShiftPlan::ParseOrDefault(QString::fromStdString(form_.Shifts())),
                                                    zone_, clock_, &form_);
    else
        history_->ShowDay(history_->Today());
    history_->show();
    history_->raise();
    history_->activateWindow();
}
