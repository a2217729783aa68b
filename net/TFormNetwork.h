#pragma once

#include "net/NetworkSettings.h"

#include <QtWidgets/QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// "Network": where to publish the count. The password is never shown: its
// field stays empty, and only what is typed into it replaces the stored one.
class TFormNetwork : public QDialog {
    Q_OBJECT
public:
    explicit TFormNetwork(QWidget* parent = nullptr);

    // Fills the fields; `defaultTopic` shows in the empty topic field.
    void Fill(const TNetworkSettings& s, bool hasPassword, const std::string& defaultTopic);
    TNetworkSettings Settings() const;
    // True when a new password was typed; then NewPassword() holds it.
    bool PasswordChanged() const;
    std::string NewPassword() const;

    QLineEdit* edHost = nullptr;
    QSpinBox* sePort = nullptr;
    QCheckBox* cbTls = nullptr;
    QLineEdit* edCaFile = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* cbKeyringOnly = nullptr;
    QLineEdit* edTopic = nullptr;

    void accept() override; // refuses a topic a broker would not take, and says why
};
