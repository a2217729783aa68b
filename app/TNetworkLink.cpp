/*
 * Connects the main form to an MQTT publisher. It reads the network settings and the last saved
 * event number from the stored settings, builds a publisher from them, and rebuilds it whenever
 * the Network dialog changes them. A rebuild stops the old publisher and passes its highest event
 * number to Save before the next one opens the outbox file. A new password goes to a keeper on
 * another thread. Each attempt is numbered, and the keeper's answer or a timeout settles it,
 * whichever comes first. Save writes only what changed, reports a failure once, and retries it on
 * the next save.
 */
#include "app/TNetworkLink.h"

#include "app/TStoredSettings.h"
#include "app/TApplication.h"
#include "app/TShiftLink.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "net/MqttPayloads.h"
#include "net/TFormNetwork.h"
#include "net/TMqttPublisher.h"
#include "net/TOutbox.h"
#include "net/TPasswordKeeper.h"
#include "platform/desktop/PasswordVault.h"
#include "platform/files/UserDataFolder.h"
#include "platform/time/RegionalFormats.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QSysInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

// Keeps what follows the last backslash: a key A\B gives B, and a key with no backslash is
// returned whole.
std::string ProgramName(const std::string& settingsKey)
{
    const auto slash = settingsKey.find_last_of('\\');
    return slash == std::string::npos ? settingsKey : settingsKey.substr(slash + 1);
}

// The stored MqttSeq: decimal digits up to TOutbox::MaxSeq; anything else is none.
std::optional<std::uint64_t> MarkFromStored(const std::string& text)
{
    std::uint64_t v = 0;
    // The end must reach the end of the text, so "12x" is rejected, and from_chars also rejects a
    // sign or leading spaces. A number too big for 64 bits comes back as result_out_of_range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v > TOutbox::MaxSeq)
        return std::nullopt;
    return v;
}

std::string MarkToStored(std::uint64_t mark)
{
    // Twenty digits hold any 64-bit value, so to_chars always fits here. The string runs up to the
    // returned end, and no terminator is needed.
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, mark).ptr);
}

// Whether the vault's text holds the password itself.
bool InTheClear(const std::string& stored)
{
    // A stored text with no scheme, or with the scheme "plain", counts as clear text.
    const std::string scheme = SplitStoredPassword(stored).Scheme;
    return scheme.empty() || scheme == "plain";
}

// Where the password is kept, for the mark's tooltip.
QString PlaceOf(const std::string& stored)
{
    if (InTheClear(stored))
        return QStringLiteral("kept in the settings file, readable by you alone");
    if (SplitStoredPassword(stored).Scheme == "dpapi")
        return QStringLiteral("kept encrypted for your Windows account");
    return QStringLiteral("kept in the keyring");
}

void ShowBox(QWidget* owner, const QString& text)
{
    // Non-modal and deleted on close, so the caller goes on at once and the box frees itself.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Network"), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace

std::filesystem::path TNetworkLink::DefaultOutboxFile(const std::string& settingsKey)
{
    const std::string name = ProgramName(settingsKey);
#ifdef _WIN32
    // Beside the shift record, in %LOCALAPPDATA%\<program name>: Windows
    // cleans its temporary folder up, events and all.
    if (const std::filesystem::path local = UserDataFolder(); !local.empty())
        return local / name / (name + ".outbox");
    // Used when no user data folder is found.
    return std::filesystem::temp_directory_path() / (name + ".outbox");
#else
    std::filesystem::path folder;
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG spec requires, and so is an empty HOME.
    if (state != nullptr && std::filesystem::path(state).is_absolute())
        folder = state;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folder = std::filesystem::path(home) / ".local" / "state";
    else
        folder = std::filesystem::temp_directory_path();
    return folder / (name + ".outbox");
#endif
}

TNetworkLink::TNetworkLink(TFormMain& form, std::filesystem::path outboxFile)
    : form_(form)
    , outboxFile_(outboxFile.empty() ? DefaultOutboxFile(form.SettingsKey) : std::move(outboxFile))
    , keeper_(std::make_shared<TPasswordKeeper>(PasswordVault()))
{
    ShowMessage = [&form](const QString& text) { ShowBox(&form, text); };
    const TStoredSettings s = ReadStoredSettings(form.SettingsKey, form.SettingsStoreFactory);
    settings_.Host = s.MqttHost.value_or("");
    settings_.Tls = s.MqttTls.value_or(false);
    // The default port follows TLS. A stored 70000 with TLS on is replaced by 8883.
    settings_.Port = s.MqttPort.value_or(settings_.Tls ? 8883 : 1883);
    if (settings_.Port < 1 || settings_.Port > 65535)
        settings_.Port = settings_.Tls ? 8883 : 1883;
    settings_.CaFile = s.MqttCaFile.value_or("");
    settings_.User = s.MqttUser.value_or("");
    settings_.Topic = s.MqttTopic.value_or("");
    settings_.KeyringOnly = s.MqttKeyringOnly.value_or(false);
    // Remembers whether the flag was ever stored, so Save writes it back as false only when it
    // already exists.
    keyringOnlyStored_ = s.MqttKeyringOnly.has_value();
    storedPassword_ = s.MqttPassword.value_or("");
    if (!storedPassword_.empty())
        passwordNote_ = PlaceOf(storedPassword_);
    // An unreadable mark leaves savedMark_ as it was, and the outbox's own numbering is used.
    if (s.MqttSeq) {
        const std::optional<std::uint64_t> mark = MarkFromStored(*s.MqttSeq);
        if (mark)
            savedMark_ = *mark;
        else
            std::fprintf(stderr, "piececount: the setting MqttSeq (%s) is not an event number; the outbox's is used\n",
                         s.MqttSeq->c_str());
    }

    // "Network .." right after "Protocol .." in the popup menu, and its key.
    std::tie(Network1, mNetwork) = form.AddCommand(QStringLiteral("Network"), QKeySequence(Qt::CTRL | Qt::Key_N),
                                                   form.Hardware1, this, [this] { Network1Click(); });

    // The mark sits in the free strip below the animation.
    NetStatus = new QLabel(form.Panel1);
    NetStatus->setGeometry(70, 59, 86, 10);
    QFont f = NetStatus->font();
    f.setPixelSize(9);
    NetStatus->setFont(f);
    NetStatus->setVisible(false);

    // The highest event number reaches the settings at most a second after
    // the event, as the count does.
    markTimer_ = new QTimer(this);
    // Single-shot and not restarted while running, so a burst of events within a second gives one
    // write.
    markTimer_->setSingleShot(true);
    markTimer_->setInterval(1000);
    connect(markTimer_, &QTimer::timeout, this, [this] {
        TApplication::Guarded(
            [this] { Save(false, publisher_ ? std::optional(publisher_->HighestSeq()) : std::nullopt); });
    });

    // Builds the first publisher if the settings enable it.
    Restart();
}

TNetworkLink::~TNetworkLink()
{
    // Save and PasswordStored may still report a failure here, and it must not go to a window that
    // is closing.
    ShowMessage = nullptr; // the window is closing: stderr alone
    // Settles the pending password as a timeout, so the final save holds a plain or empty password
    // rather than none.
    if (passwordPending_)
        PasswordStored(passwordAttempt_, std::nullopt); // as if the keyring's time were up
    if (publisher_) {
        // The publisher stops receiving counts before its last mark is saved.
        form_.RemoveCountObserver(publisher_.get());
        Save(false, publisher_->HighestSeq());
    } else if (settingsUnsaved_) {
        Save(false, std::nullopt);
    }
}

std::string TNetworkLink::DefaultTopic() const
{
    return DefaultTopicPrefix(QSysInfo::machineHostName().toStdString(), ProgramName(form_.SettingsKey));
}

std::string TNetworkLink::TopicPrefix() const
{
    return settings_.Topic.empty() ? DefaultTopic() : settings_.Topic;
}

void TNetworkLink::Restart()
{
    if (publisher_) {
        form_.RemoveCountObserver(publisher_.get());
        // The mark is read before the publisher is destroyed, since it cannot be asked afterwards.
        const std::uint64_t mark = publisher_->HighestSeq();
        publisher_.reset(); // its outbox is closed before the next one opens the file
        Save(false, mark);
    }
    // A disabled link has no publisher and shows no mark.
    NetStatus->setVisible(settings_.Enabled());
    if (!settings_.Enabled())
        return;

    TMqttOptions o;
    o.Host = settings_.Host;
    o.Port = settings_.Port;
    o.Tls = settings_.Tls;
    o.CaFile = settings_.CaFile;
    o.User = settings_.User;
    // On the network thread, which may outlive the link by a little.
    o.Password = [keeper = keeper_, key = form_.SettingsKey, stored = storedPassword_, typed = password_,
                  timeout = keyringTimeout_]() -> std::optional<std::string> {
        if (typed)
            return typed;
        if (InTheClear(stored))
            return SplitStoredPassword(stored).Data;
        return keeper->Reveal(key, stored, timeout);
    };
    o.Prefix = TopicPrefix();
    // The new publisher numbers events after the saved mark.
    o.SeqUsedThrough = savedMark_;
    publisher_ = std::make_unique<TMqttPublisher>(o, outboxFile_);
    publisher_->OnStatusChanged = [this](const TMqttStatus&) { ShowStatus(); };
    publisher_->OnDropped = [this](std::uint64_t n) {
        dropped_ = n;
        ShowStatus();
    };
    publisher_->OnOutboxHealthChanged = [this](bool) { ShowStatus(); };
    // Inside the client's AddEvent: the number is kept before the event can go out.
    publisher_->OnKeepMark = [this](std::uint64_t highest) { return Save(false, highest); };
    publisher_->OnEventQueued = [this] { SaveMarkSoon(); };
    // Damage is reported once on stderr and kept for the tooltip.
    damage_ = QString::fromStdString(publisher_->OutboxDamage());
    if (!damage_.isEmpty())
        std::fprintf(stderr, "piececount: %s\n", damage_.toLocal8Bit().constData());
    GiveShiftSource();
    ShowStatus();
    // Counts reach the publisher only after every callback is set.
    form_.AddCountObserver(publisher_.get());
}

void TNetworkLink::FollowShifts(TShiftLink& shifts)
{
    shifts_ = &shifts;
    // Pace changes reach the publisher only while one exists. The call below covers the publisher
    // already running, and Restart covers later ones.
    connect(&shifts, &TShiftLink::PaceChanged, this, [this] {
        if (publisher_)
            publisher_->ShiftChanged();
    });
    GiveShiftSource();
}

void TNetworkLink::GiveShiftSource()
{
    if (!publisher_ || !shifts_)
        return;
    publisher_->ShiftSource = [shifts = shifts_]() -> std::optional<TMqttShift> {
        const TShiftState s = shifts->Pace().Now();
        TMqttShift shift;
        shift.Name = s.Name;
        // The start goes in seconds, with the clock's offset at that moment.
        shift.Start = {s.BeginUtcMs / 1000, shifts->Pace().Clock().OffsetAt(s.BeginUtcMs)};
        shift.Count = s.Count;
        shift.Target = s.Target;
        shift.Expected = s.Expected;
        return shift;
    };
    publisher_->ShiftChanged();
}

void TNetworkLink::ShowStatus()
{
    if (!publisher_)
        return;
    const TMqttStatus& s = publisher_->Status();
    // Green when connected, amber for the states PassingState accepts, red otherwise.
    const char* colour = s.State == TMqttState::Connected ? "#00a000" : PassingState(s.State) ? "#c08000" : "#d00000";
    const QString word = s.State == TMqttState::Connected ? QStringLiteral("MQTT")
                                                          : QString::fromUtf8(StateText(s.State));
    QString text = QStringLiteral("<span style=\"color:%1\">&#9679;</span> %2").arg(QLatin1String(colour), word);
    QString tip = QStringLiteral("MQTT %1: %2")
                      .arg(QString::fromUtf8(StateText(s.State)), QString::fromStdString(s.Detail));
    if (dropped_ > 0)
        tip += QStringLiteral("\nThe outbox was full: %1 oldest events were dropped.").arg(dropped_);
    const bool outboxOk = publisher_->OutboxHealthy();
    if (!outboxOk)
        tip += QStringLiteral("\nThe outbox file %1 cannot be written: waiting events would be lost with the "
                              "program.")
                   .arg(QString::fromStdString(outboxFile_.string()));
    if (!damage_.isEmpty())
        tip += QStringLiteral("\n") + damage_;
    if (!settings_.User.empty() && !passwordNote_.isEmpty())
        tip += QStringLiteral("\nPassword: ") + passwordNote_;
    if (saveFailed_)
        tip += QStringLiteral("\nThe network settings cannot be saved: they hold until the program ends, and "
                              "saving is tried again.");
    // Any of these four problems adds " !" to the mark, so the tooltip is worth reading.
    if (!outboxOk || dropped_ > 0 || !damage_.isEmpty() || saveFailed_)
        text += QStringLiteral(" !");
    NetStatus->setText(text);
    NetStatus->setToolTip(tip);
}

// With all false, only the settings of an earlier failed save and a new mark are written. Both
// false and no mark returns true without touching the store.
bool TNetworkLink::Save(bool all, std::optional<std::uint64_t> mark)
{
    TStoredSettings stored;
    if (all || settingsUnsaved_) {
        stored.MqttHost = settings_.Host;
        stored.MqttPort = settings_.Port;
        stored.MqttTls = settings_.Tls;
        stored.MqttCaFile = settings_.CaFile;
        stored.MqttUser = settings_.User;
        // Left out while the keyring has not answered, because storedPassword_ still holds the
        // previous password.
        if (!passwordPending_)
            stored.MqttPassword = storedPassword_;
        stored.MqttTopic = settings_.Topic;
        // Written when true, or when a value is already stored, so false does not overwrite what
        // another save set.
        if (settings_.KeyringOnly || keyringOnlyStored_)
            stored.MqttKeyringOnly = settings_.KeyringOnly;
    }
    // Only once events were numbered: a program that never published writes no mark.
    const bool newMark = mark && *mark > savedMark_;
    if (newMark)
        stored.MqttSeq = MarkToStored(*mark);
    const bool anything = all || settingsUnsaved_ || newMark;
    if (!anything)
        return true;
    const bool ok = WriteStoredSettings(form_.SettingsKey, stored, RegionalFormats().ShortDate(Clock().Now()),
                                        form_.SettingsStoreFactory);
    if (ok) {
        if (stored.MqttKeyringOnly)
            keyringOnlyStored_ = true;
        if (newMark)
            savedMark_ = *mark;
        settingsUnsaved_ = false;
        if (saveFailed_) {
            saveFailed_ = false;
            ShowStatus();
        }
        return true;
    }
    // A failed full save stays pending for the next call. A failed mark is not recorded, so a
    // later Save offers it again.
    settingsUnsaved_ = settingsUnsaved_ || all;
    if (!saveFailed_) {
        // Once per failure: the next save that works ends it.
        saveFailed_ = true;
        std::fprintf(stderr, "piececount: the network settings cannot be saved; they hold until the program ends\n");
        if (ShowMessage)
            ShowMessage(QStringLiteral("The network settings cannot be saved.\n\nThey hold until the program ends, "
                                       "and saving is tried again with the next change."));
        ShowStatus();
    }
    return false;
}

void TNetworkLink::SaveMarkSoon()
{
    // A running timer is not restarted, so the mark follows the first queued event within a
    // second.
    if (!markTimer_->isActive())
        markTimer_->start();
}

void TNetworkLink::StorePassword(const std::string& password)
{
    password_ = password;
    passwordPending_ = true;
    // The number ties the keeper's answer and the timeout to this call, and PasswordStored ignores
    // any older attempt.
    const unsigned attempt = ++passwordAttempt_;
    passwordNote_ = QStringLiteral("waiting for the keyring");
    QPointer<TNetworkLink> self(this);
    keeper_->Protect(form_.SettingsKey, password, [self, attempt](const std::string& stored) {
        // From the keeper's thread to the window's; dropped if the link has gone.
        QMetaObject::invokeMethod(
            self.data(),
            [self, attempt, stored] {
                if (self)
                    TApplication::Guarded([&] { self->PasswordStored(attempt, stored); });
            },
            Qt::QueuedConnection);
    });
    // Whichever of the answer or the timeout comes first clears passwordPending_, and the other
    // then returns early.
    QTimer::singleShot(keyringTimeout_, this,
                       [this, attempt] { TApplication::Guarded([&] { PasswordStored(attempt, std::nullopt); }); });
}

void TNetworkLink::PasswordStored(unsigned attempt, const std::optional<std::string>& stored)
{
    // password_ is empty when Apply has cleared the user meanwhile.
    if (attempt != passwordAttempt_ || !passwordPending_ || !password_)
        return; // answered already, or a newer password is on its way
    passwordPending_ = false;
    const QString silent = stored ? QString() : QStringLiteral("keyring not answering: ");
    // A keyring result is kept. If the keeper returns clear text, no keyring took the password,
    // and the text is not used.
    if (stored && !InTheClear(*stored)) {
        storedPassword_ = *stored;
        passwordNote_ = PlaceOf(storedPassword_);
    } else if (settings_.KeyringOnly) {
        storedPassword_.clear();
        passwordNote_ = (stored ? QStringLiteral("no keyring took it: ") : silent) +
                        QStringLiteral("password not kept, used until the program ends");
    } else {
        // Reached on a timeout too, and then the note says the keyring was silent.
        storedPassword_ = "plain:" + *password_;
        passwordNote_ = silent + QStringLiteral("password ") + PlaceOf(storedPassword_);
    }
    // Writes the settings with the password just decided.
    Save(true, std::nullopt);
    ShowStatus();
}

void TNetworkLink::Apply(const TNetworkSettings& s, const std::string* newPassword)
{
    // Nothing changed and no new password, so the connection stays as it is.
    if (s == settings_ && newPassword == nullptr)
        return; // nothing new: the connection stays as it is
    settings_ = s;
    // The clear password is read before settings_ decides where it may stay.
    const std::string clear = SplitStoredPassword(storedPassword_).Data;
    if (settings_.User.empty()) {
        storedPassword_.clear();
        password_.reset();
        passwordPending_ = false;
        passwordNote_.clear();
    } else if (newPassword != nullptr) {
        StorePassword(*newPassword);
    } else if (settings_.KeyringOnly && InTheClear(storedPassword_) && !clear.empty()) {
        StorePassword(clear); // out of the settings file, into the keyring
    }
    Save(true, std::nullopt);
    // The new publisher's password callback captures password_, so a typed password works before
    // the keyring answers.
    Restart();
}

void TNetworkLink::Network1Click()
{
    // Created once and reused on each click.
    if (!dialog_)
        dialog_ = new TFormNetwork(&form_);
    // The second argument tells the dialog whether any password is known, whether stored or only
    // typed.
    dialog_->Fill(settings_, !storedPassword_.empty() || password_.has_value(), DefaultTopic());
    if (dialog_->exec() != QDialog::Accepted)
        return;
    const std::string password = dialog_->NewPassword();
    Apply(dialog_->Settings(), dialog_->PasswordChanged() ? &password : nullptr);
}
