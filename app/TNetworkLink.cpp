#include "app/TNetworkLink.h"

#include "app/TStoredSettings.h"
#include "app/TApplication.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "net/MqttPayloads.h"
#include "net/TFormNetwork.h"
#include "net/TMqttPublisher.h"
#include "platform/desktop/PasswordVault.h"
#include "platform/time/RegionalFormats.h"

#include <QtCore/QSysInfo>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <cstdlib>

namespace {

std::string ProgramName(const std::string& settingsKey)
{
    const auto slash = settingsKey.find_last_of('\\');
    return slash == std::string::npos ? settingsKey : settingsKey.substr(slash + 1);
}

} // namespace

std::filesystem::path TNetworkLink::DefaultOutboxFile(const std::string& settingsKey)
{
    std::filesystem::path folder;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && std::filesystem::path(state).is_absolute())
        folder = state;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folder = std::filesystem::path(home) / ".local" / "state";
    else
        folder = std::filesystem::temp_directory_path();
    return folder / (ProgramName(settingsKey) + ".outbox");
}

TNetworkLink::TNetworkLink(TFormMain& form, std::filesystem::path outboxFile)
    : form_(form)
    , outboxFile_(outboxFile.empty() ? DefaultOutboxFile(form.SettingsKey) : std::move(outboxFile))
{
    const TStoredSettings s = ReadStoredSettings(form.SettingsKey, form.SettingsStoreFactory);
    settings_.Host = s.MqttHost.value_or("");
    settings_.Tls = s.MqttTls.value_or(false);
    settings_.Port = s.MqttPort.value_or(settings_.Tls ? 8883 : 1883);
    if (settings_.Port < 1 || settings_.Port > 65535)
        settings_.Port = settings_.Tls ? 8883 : 1883;
    settings_.CaFile = s.MqttCaFile.value_or("");
    settings_.User = s.MqttUser.value_or("");
    settings_.Topic = s.MqttTopic.value_or("");
    storedPassword_ = s.MqttPassword.value_or("");

    // "Network .." right after "Protocol .." in the popup menu.
    Network1 = new TMenuItem(QStringLiteral("Network .."), form.PopupMenu1);
    form.PopupMenu1->insertAction(form.Hardware1, Network1);
    connect(Network1, &QAction::triggered, this, [this] { TApplication::Guarded([this] { Network1Click(); }); });

    // The mark sits in the free strip below the animation.
    NetStatus = new QLabel(form.Panel1);
    NetStatus->setGeometry(70, 59, 86, 10);
    QFont f = NetStatus->font();
    f.setPixelSize(9);
    NetStatus->setFont(f);
    NetStatus->setVisible(false);

    Restart();
}

TNetworkLink::~TNetworkLink()
{
    if (publisher_)
        form_.RemoveCountObserver(publisher_.get());
}

std::string TNetworkLink::DefaultTopic() const
{
    return DefaultTopicPrefix(QSysInfo::machineHostName().toStdString(), ProgramName(form_.SettingsKey));
}

std::string TNetworkLink::TopicPrefix() const
{
    // A prefix no broker would take (edited by hand) falls back to the default.
    return ValidTopicPrefix(settings_.Topic) ? settings_.Topic : DefaultTopic();
}

void TNetworkLink::Restart()
{
    if (publisher_) {
        form_.RemoveCountObserver(publisher_.get());
        publisher_.reset();
    }
    NetStatus->setVisible(settings_.Enabled());
    if (!settings_.Enabled())
        return;

    TMqttOptions o;
    o.Host = settings_.Host;
    o.Port = settings_.Port;
    o.Tls = settings_.Tls;
    o.CaFile = settings_.CaFile;
    o.User = settings_.User;
    o.Password = [key = form_.SettingsKey, stored = storedPassword_] { return PasswordVault().Reveal(key, stored); };
    o.Prefix = TopicPrefix();
    publisher_ = std::make_unique<TMqttPublisher>(o, outboxFile_);
    publisher_->OnStatusChanged = [this](const TMqttStatus& s) { ShowStatus(s); };
    publisher_->OnDropped = [this](std::uint64_t n) {
        dropped_ = n;
        ShowStatus(publisher_->Status());
    };
    publisher_->OnOutboxHealthChanged = [this](bool) { ShowStatus(publisher_->Status()); };
    ShowStatus(publisher_->Status());
    form_.AddCountObserver(publisher_.get());
}

void TNetworkLink::ShowStatus(const TMqttStatus& s)
{
    const char* colour = s.State == TMqttState::Connected ? "#00a000"
                         : s.State == TMqttState::Trying  ? "#c08000"
                                                          : "#d00000";
    const QString word = s.State == TMqttState::Connected ? QStringLiteral("MQTT") : QString::fromUtf8(StateText(s.State));
    NetStatus->setText(QStringLiteral("<span style=\"color:%1\">&#9679;</span> %2").arg(QLatin1String(colour), word));
    QString tip = QStringLiteral("MQTT %1: %2").arg(QString::fromUtf8(StateText(s.State)),
                                                  QString::fromStdString(s.Detail));
    if (dropped_ > 0)
        tip += QStringLiteral("\nThe outbox was full: %1 oldest events were dropped.").arg(dropped_);
    const bool outboxOk = !publisher_ || publisher_->OutboxHealthy();
    if (!outboxOk)
        tip += QStringLiteral("\nThe outbox file %1 cannot be written: waiting events would be lost with the "
                              "program.")
                   .arg(QString::fromStdString(outboxFile_.string()));
    if (!outboxOk || dropped_ > 0)
        NetStatus->setText(NetStatus->text() + QStringLiteral(" !"));
    NetStatus->setToolTip(tip);
}

void TNetworkLink::Apply(const TNetworkSettings& s, const std::string* newPassword)
{
    if (s == settings_ && newPassword == nullptr)
        return; // nothing new: the connection stays as it is
    settings_ = s;
    if (settings_.User.empty())
        storedPassword_.clear();
    else if (newPassword != nullptr)
        storedPassword_ = PasswordVault().Protect(form_.SettingsKey, *newPassword);

    TStoredSettings stored;
    stored.MqttHost = settings_.Host;
    stored.MqttPort = settings_.Port;
    stored.MqttTls = settings_.Tls;
    stored.MqttCaFile = settings_.CaFile;
    stored.MqttUser = settings_.User;
    stored.MqttPassword = storedPassword_;
    stored.MqttTopic = settings_.Topic;
    WriteStoredSettings(form_.SettingsKey, stored, RegionalFormats().ShortDate(Clock().Now()),
                        form_.SettingsStoreFactory);
    Restart();
}

void TNetworkLink::Network1Click()
{
    if (!dialog_)
        dialog_ = new TFormNetwork(&form_);
    dialog_->Fill(settings_, !storedPassword_.empty(), DefaultTopic());
    if (dialog_->exec() != QDialog::Accepted)
        return;
    const std::string password = dialog_->NewPassword();
    Apply(dialog_->Settings(), dialog_->PasswordChanged() ? &password : nullptr);
}
