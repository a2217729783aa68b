/*
 * A Qt dialog that edits TNetworkSettings: Fill puts stored settings and hints into its fields,
 * the caller runs the dialog, and after it is accepted Settings, PasswordChanged and NewPassword
 * read the result back. The password is never filled in, and accept keeps the dialog open while
 * TopicPrefixProblem refuses the topic prefix.
 */
#include "net/TFormNetwork.h"

#include "net/MqttPayloads.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// The field wide enough for its hint (up to a limit), and the hint in its
// tooltip too, so that it can always be read in full.
void ShowHintInFull(QLineEdit* field)
{
    const QString hint = field->placeholderText();
    field->setToolTip(hint);
    constexpr int Widest = 560;
    // The text's room plus the frame and margins of the field.
    const int needed = field->fontMetrics().horizontalAdvance(hint) + 16;
    // Kept between 160 and 560 pixels: a hint 300 pixels wide gives 316, an empty hint gives 160.
    field->setMinimumWidth(std::min(std::max(needed, 160), Widest));
}

} // namespace

TFormNetwork::TFormNetwork(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Network"));
    auto* form = new QFormLayout;
    edHost = new QLineEdit(this);
    edHost->setPlaceholderText(QStringLiteral("empty: do not publish"));
    form->addRow(QStringLiteral("MQTT broker:"), edHost);
    sePort = new QSpinBox(this);
    sePort->setRange(1, 65535);
    sePort->setValue(1883);
    form->addRow(QStringLiteral("Port:"), sePort);
    cbTls = new QCheckBox(QStringLiteral("TLS"), this);
    form->addRow(QString(), cbTls);
    edCaFile = new QLineEdit(this);
    edCaFile->setPlaceholderText(QStringLiteral("empty: the system's certificates"));
    auto* browse = new QPushButton(QStringLiteral(".."), this);
    browse->setFixedWidth(28);
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(edCaFile);
    caRow->addWidget(browse);
    form->addRow(QStringLiteral("CA file:"), caRow);
    edUser = new QLineEdit(this);
    form->addRow(QStringLiteral("User:"), edUser);
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password:"), edPassword);
    cbKeyringOnly = new QCheckBox(QStringLiteral("Keep the password only in the keyring"), this);
    cbKeyringOnly->setToolTip(QStringLiteral("Without a keyring that answers, the password is then used until the "
                                             "program ends and not kept; otherwise the settings file keeps it, "
                                             "readable by you alone."));
    form->addRow(QString(), cbKeyringOnly);
    edTopic = new QLineEdit(this);
    form->addRow(QStringLiteral("Topic prefix:"), edTopic);

    // The usual port follows TLS unless the user chose another one.
    connect(cbTls, &QCheckBox::toggled, this, [this](bool on) {
        // Only the default port of the other mode is swapped: turning TLS on moves 1883 to 8883,
        // while a chosen port such as 1884 stays.
        if (sePort->value() == (on ? 1883 : 8883))
            sePort->setValue(on ? 8883 : 1883);
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("CA file"), edCaFile->text(),
                                                          QStringLiteral("Certificates (*.crt *.pem);;All files (*)"));
        // An empty name means the file dialog was cancelled, so the field keeps its text.
        if (!file.isEmpty())
            edCaFile->setText(file);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Goes through the overridden accept, so OK checks the topic prefix first.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormNetwork::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormNetwork::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TFormNetwork::Fill(const TNetworkSettings& s, bool hasPassword, const std::string& defaultTopic)
{
    edHost->setText(QString::fromStdString(s.Host));
    // TLS is set before the port because toggling it may change the port; setting the port
    // afterwards keeps the stored value.
    cbTls->setChecked(s.Tls);
    sePort->setValue(s.Port);
    edCaFile->setText(QString::fromStdString(s.CaFile));
    edUser->setText(QString::fromStdString(s.User));
    // The field starts empty whatever is stored; the hint "unchanged" tells the user a password
    // exists.
    edPassword->clear();
    edPassword->setPlaceholderText(hasPassword ? QStringLiteral("unchanged") : QString());
    cbKeyringOnly->setChecked(s.KeyringOnly);
    edTopic->setText(QString::fromStdString(s.Topic));
    edTopic->setPlaceholderText(QString::fromStdString(defaultTopic));
    // Runs after the placeholders are set, since widths and tooltips come from them; without a
    // stored password the password field gets 160 pixels.
    for (QLineEdit* field : {edHost, edCaFile, edPassword, edTopic})
        ShowHintInFull(field);
}

TNetworkSettings TFormNetwork::Settings() const
{
    TNetworkSettings s;
    // Host, CA file and topic are trimmed; the user name is taken as typed.
    s.Host = edHost->text().trimmed().toStdString();
    s.Port = sePort->value();
    s.Tls = cbTls->isChecked();
    s.CaFile = edCaFile->text().trimmed().toStdString();
    s.User = edUser->text().toStdString();
    s.Topic = edTopic->text().trimmed().toStdString();
    s.KeyringOnly = cbKeyringOnly->isChecked();
    return s;
}

bool TFormNetwork::PasswordChanged() const
{
    // An empty field means the stored password stays, so an empty field never replaces it.
    return !edPassword->text().isEmpty();
}

std::string TFormNetwork::NewPassword() const
{
    return edPassword->text().toStdString();
}

void TFormNetwork::accept()
{
    // The trimmed text is judged, the same one Settings stores.
    const QString text = edTopic->text().trimmed();
    // Half a surrogate pair would reach the broker as U+FFFD, another topic.
    const std::string problem = !text.isValidUtf16() ? "is not valid Unicode"
                                : text.isEmpty()     ? ""
                                                     : TopicPrefixProblem(text.toStdString());
    if (!problem.empty()) {
        // The problem text completes the sentence, e.g. "The topic prefix starts with $."
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The topic prefix %1.\n\nA prefix is at most 200 bytes of UTF-8 without "
                                            "control characters, + or #; it neither starts with $ nor ends with /.")
                                 .arg(QString::fromStdString(problem)));
        edTopic->setFocus();
        // Returning without QDialog::accept keeps the dialog open with the topic field focused.
        return;
    }
    QDialog::accept();
}
