#pragma once

#include "net/NetworkSettings.h"
#include "net/TMqttClient.h"

#include <QtCore/QObject>

#include <filesystem>
#include <memory>
#include <string>

class QAction;
class QLabel;
class TFormMain;
class TFormNetwork;
class TMqttPublisher;

// Publishing the count to an MQTT broker, joined to the main window: the
// "Network .." item of the popup menu, the small status mark (shown only
// while publishing is on), and the settings MqttHost, MqttPort, MqttTls,
// MqttCaFile, MqttUser, MqttPassword and MqttTopic, kept in the window's
// settings key. The publisher hears the window as one of its count observers.
// The link must go before the window does.
class TNetworkLink : public QObject {
    Q_OBJECT
public:
    // outboxFile empty: DefaultOutboxFile of the window's settings key.
    explicit TNetworkLink(TFormMain& form, std::filesystem::path outboxFile = {});
    ~TNetworkLink() override;

    const TNetworkSettings& Settings() const { return settings_; }
    // Takes new settings (and, when `newPassword` is given, a new password),
    // stores them at once and reconnects.
    void Apply(const TNetworkSettings& s, const std::string* newPassword = nullptr);

    // The topic prefix in use: the setting, or the default when it is empty
    // or not a prefix a broker would take.
    std::string TopicPrefix() const;
    std::string DefaultTopic() const;

    // The publisher while publishing is on, else null.
    TMqttPublisher* Publisher() const { return publisher_.get(); }

    QAction* Network1 = nullptr; // "Network .." in the popup menu
    QLabel* NetStatus = nullptr; // the status mark
    void Network1Click();

    // The outbox of the program with this settings key: in
    // $XDG_STATE_HOME (or ~/.local/state), named after the program.
    static std::filesystem::path DefaultOutboxFile(const std::string& settingsKey);

private:
    void Restart();
    void ShowStatus(const TMqttStatus& s);

    TFormMain& form_;
    std::filesystem::path outboxFile_;
    TNetworkSettings settings_;
    std::string storedPassword_; // as the vault keeps it
    std::unique_ptr<TMqttPublisher> publisher_;
    TFormNetwork* dialog_ = nullptr; // the window's child
    std::uint64_t dropped_ = 0;
};
