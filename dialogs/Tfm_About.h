#pragma once

#include "dialogs/TClickLabel.h"

#include <QtWidgets/QDialog>

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <string>

class QFrame;
class QLabel;
class QPushButton;

// The about box: name, version, a picture, the application icon, the contact
// and the product's web address. Clicking the contact opens a new mail
// message, clicking the web address opens the page, both through the shell.
class Tfm_About : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* MailAddress = "support@example.com";
    static constexpr const char* WebAddress = "www.example.com";

    explicit Tfm_About(QWidget* parent = nullptr);

    // Called whenever the box closes, however it is closed (OK, Enter, Esc,
    // close box); the main window makes itself opaque and repaints there.
    std::function<void()> OnFormClose;

    void FormCreate();
    void Label2Click();
    void Label3Click();
    void FormClose();

    // Shows where the protocol file is, in a line under the box's classic
    // face; the box grows to make room.
    void SetProtocolPath(const QString& path);

    // Further sections below the protocol file (the other files in use, the
    // device behind each port): a caption and its lines, each line broken
    // after a folder separator where it is too wide.
    struct TSection {
        QString Caption;
        QStringList Lines;
    };
    void SetDetails(const QList<TSection>& sections);

    QFrame* Panel3;
    QLabel* Icon;
    QLabel* Label4;
    QLabel* Label5;
    QFrame* Panel1;
    QLabel* Image1;
    TClickLabel* Label6;
    TClickLabel* Label2;
    QFrame* Panel2;
    TClickLabel* Label3;
    QPushButton* bn_OK;
    QLabel* LabelProtocol = nullptr;
    QLabel* LabelDetails = nullptr;

protected:
    // Places the labels under the classic face and sizes the box to them.
    void PlaceExtras();
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
