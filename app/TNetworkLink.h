#pragma once

#include "net/NetworkSettings.h"
#include "net/TMqttClient.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QTimer;
class TFormMain;
class TFormNetwork;
class TMqttPublisher;
class TPasswordKeeper;
class TShiftLink;

// Publishing the count to an MQTT broker, joined to the main window: the
// "Network .." item of the popup menu, the small status mark (shown only
// while publishing is on), and the settings MqttHost, MqttPort, MqttTls,
// MqttCaFile, MqttUser, MqttPassword, MqttKeyringOnly and MqttTopic, kept in
// the window's settings key, with MqttSeq, the highest event number given,
// saved with them once events were published (at most a second after an
// event, and at once while the outbox cannot take its events). The publisher
// hears the window as one of its count observers, and asks the shift link for
// the shift in progress. The password goes to the
// keyring and comes from it on a thread of its own: the window never waits
// for the keyring. The link must go before the window does.
class TNetworkLink : public QObject {
    Q_OBJECT
public:
    // outboxFile empty: DefaultOutboxFile of the window's settings key.
    explicit TNetworkLink(TFormMain& form, std::filesystem::path outboxFile = {});
    ~TNetworkLink() override;

    const TNetworkSettings& Settings() const { return settings_; }
    // Takes new settings (and, when `newPassword` is given, a new password),
    // stores them at once and reconnects; the password is stored once the
    // keyring has answered, or KeyringTimeout has passed.
    void Apply(const TNetworkSettings& s, const std::string* newPassword = nullptr);

    // The topic prefix in use: the setting, or the default when it is empty.
    // A stored prefix that a broker would not take is never replaced: the
    // mark turns red ("bad topic") and events wait until it is mended.
    std::string TopicPrefix() const;
    std::string DefaultTopic() const;

    // The state tells the shift in progress of `shifts`, which must outlive
    // the link.
    void FollowShifts(TShiftLink& shifts);

    // The publisher while publishing is on, else null.
    TMqttPublisher* Publisher() const { return publisher_.get(); }

    // How long the keyring may take to store or read the password.
    std::chrono::milliseconds KeyringTimeout() const { return keyringTimeout_; }
    void SetKeyringTimeout(std::chrono::milliseconds timeout) { keyringTimeout_ = timeout; }
    // Whether a new password waits for the keyring's answer.
    bool PasswordPending() const { return passwordPending_; }

    // Whether the last save of the network settings failed; it is tried again
    // with the next one.
    bool SaveFailed() const { return saveFailed_; }
    // Tells the user once of a failure, without stopping the window; a box
    // that does not block unless replaced.
    std::function<void(const QString& text)> ShowMessage;

    QAction* Network1 = nullptr; // "Network .." in the popup menu
    QAction* mNetwork = nullptr; // Ctrl+N
    QLabel* NetStatus = nullptr; // the status mark
    void Network1Click();

    // The outbox of the program with this settings key: in
    // $XDG_STATE_HOME (or ~/.local/state), named after the program.
    static std::filesystem::path DefaultOutboxFile(const std::string& settingsKey);

private:
    void Restart();
    void GiveShiftSource();
    void ShowStatus();
    // Saves the network settings (all of them, or only the mark and what an
    // earlier save could not store) and reports a failure once.
    bool Save(bool all, std::optional<std::uint64_t> mark);
    void SaveMarkSoon();
    void StorePassword(const std::string& password);
    void PasswordStored(unsigned attempt, const std::optional<std::string>& stored);

    TFormMain& form_;
    std::filesystem::path outboxFile_;
    TNetworkSettings settings_;
    bool keyringOnlyStored_ = false;
    std::string storedPassword_;          // as the vault keeps it
    std::optional<std::string> password_; // typed in this run: used without asking the keyring
    bool passwordPending_ = false;
    unsigned passwordAttempt_ = 0;
    QString passwordNote_;
    std::shared_ptr<TPasswordKeeper> keeper_;
    std::chrono::milliseconds keyringTimeout_{3000};
    std::unique_ptr<TMqttPublisher> publisher_;
    TShiftLink* shifts_ = nullptr;
    TFormNetwork* dialog_ = nullptr; // the window's child
    std::uint64_t dropped_ = 0;
    QString damage_;
    std::uint64_t savedMark_ = 0;
    QTimer* markTimer_ = nullptr;
    bool settingsUnsaved_ = false;
    bool saveFailed_ = false;
};
