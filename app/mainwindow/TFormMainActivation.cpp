#include "app/mainwindow/TFormMain.h"

#include "app/TApplication.h"
#include "app/mainwindow/FormText.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TProtocolWriter.h"
#include "comms/TComPort.h"
#include "dialogs/TFormConfig.h"
#include "dialogs/Tfm_About.h"
#include "gauge/TAnalogMeter.h"
#include "platform/serial/SerialDevice.h"
#include "widgets/TBitBtnWithColor.h"
#include "widgets/TTransparentWnd.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

// The form's activation (opaque and with its buttons while it holds the
// focus, half transparent otherwise), its keys and end, and its dialogs.

// --- activation -------------------------------------------------------------

void TFormMain::SetButtons(bool visible)
{
    cmd_StartStop->setVisible(visible);
    mMenu->setVisible(visible);
    sbSound->setVisible(visible);
}

bool TFormMain::DialogOpen() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != this;
}

bool TFormMain::MainWindowHoldsFocus() const
{
    // While a dialog is up, the dialog is the program's active window.
    if (DialogOpen())
        return false;
    const QWidget* f = focusWidget();
    return f == nullptr || f == this;
}

void TFormMain::MakeOpaque()
{
    TransparentWnd1->MakeOpaque();
}

void TFormMain::MakeTransparent()
{
    TransparentWnd1->MakeTransparent();
}

bool TFormMain::Translucent() const
{
    return TransparentWnd1->Layered();
}

void TFormMain::FormActivate()
{
    SetButtons(true);
    mReset->setEnabled(true);
    mHide->setEnabled(true);
    MakeOpaque();
}

void TFormMain::FormDeactivate()
{
    SetButtons(false);
    mReset->setEnabled(false);
    mHide->setEnabled(false);
    MakeTransparent();
}

void TFormMain::AppActivate()
{
    // Back to a dialog: the window stays as the dialog's opening left it.
    if (DialogOpen())
        return;
    SetButtons(true);
    if (MainWindowHoldsFocus())
        MakeOpaque();
}

void TFormMain::AppDeactivate()
{
    SetButtons(MainWindowHoldsFocus());
    MakeTransparent();
}

void TFormMain::AppRestore()
{
    MakeOpaque();
}

bool TFormMain::event(QEvent* e)
{
    // The reset key is the 0 of the main keyboard only: the number pad's 0
    // is taken here before it can reach the shortcut, and goes nowhere.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_0 && (key->modifiers() & Qt::KeypadModifier)) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void TFormMain::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            // Back from a window of the program; coming back from another
            // program is the application's activation. A click on the window
            // while a dialog is up does not count.
            if (QGuiApplication::applicationState() == Qt::ApplicationActive && appActive_ && !DialogOpen())
                TApplication::Guarded([this] { FormActivate(); });
        } else {
            QWidget* active = QApplication::activeWindow();
            if (active != nullptr && active != this) {
                WatchWindow(active);
                TApplication::Guarded([this] { FormDeactivate(); });
            }
        }
    } else if (e->type() == QEvent::WindowStateChange) {
        auto* sc = static_cast<QWindowStateChangeEvent*>(e);
        if ((sc->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
            TApplication::Guarded([this] { AppRestore(); });
    }
}

void TFormMain::WatchWindow(QWidget* window)
{
    if (watched_ == window)
        return;
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = window;
    window->installEventFilter(this);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == watched_ && e->type() == QEvent::Hide) {
        // Still the active window (or no window is, as without a window
        // manager): the user closed it while working in it.
        const QWidget* active = QApplication::activeWindow();
        const bool wasActive = active == nullptr || active == watched_;
        watched_->removeEventFilter(this);
        watched_ = nullptr;
        if (wasActive)
            QMetaObject::invokeMethod(
                this, [this] { TApplication::Guarded([this] { WatchedWindowGone(); }); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, e);
}

void TFormMain::WatchedWindowGone()
{
    // Another window of the program has the activation by now: it is that
    // window's turn. (A hidden one may still be named active while no other
    // window has taken its place.)
    const QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active != this && active->isVisible())
        return;
    DialogClosed();
}

void TFormMain::smMinimizeClick()
{
    showMinimized();
}

void TFormMain::Exit1Click()
{
    close();
}

void TFormMain::EndOrderly()
{
    TApplication::Guarded([this] {
        // The changes the port's watcher has taken but the window has not
        // yet seen are counted before the run is stopped.
        ComPort->Close();
        close();
        WriteSettings();
    });
}

void TFormMain::closeEvent(QCloseEvent* e)
{
    // FormClose: a run going on is stopped first, with its sound and line.
    TApplication::Guarded([this] {
        if (RunState() == 1)
            cmd_StartStop->click();
    });
    e->accept();
}

// --- dialogs ----------------------------------------------------------------

void TFormMain::Configuration1Click()
{
    if (!FormConfig && MakeFormConfig)
        SetDialogs(MakeFormConfig(), fm_About);
    if (!FormConfig)
        return;
    FormConfig->Fill(*AnalogMeter1, ReportZones, ReportCount, ReportMinutes);
    const int result = FormConfig->exec();
    DialogClosed();
    if (result != QDialog::Accepted)
        return;
    try {
        FormConfig->TakeOver(*AnalogMeter1, ReportZones, ReportCount, ReportMinutes);
    } catch (...) {
        emit ConfigurationTaken(); // what was taken before the fault
        throw;
    }
    emit ConfigurationTaken();
}

void TFormMain::About1Click()
{
    if (!fm_About && MakeAbout)
        SetDialogs(FormConfig, MakeAbout());
    if (!fm_About)
        return;
    QList<Tfm_About::TSection> sections;
    for (const auto& [caption, lines] : AboutDetails())
        sections.push_back({caption, lines});
    fm_About->SetDetails(sections);
    fm_About->exec();
    DialogClosed();
}

void TFormMain::AddFileInUse(const QString& what, std::function<QString()> where)
{
    filesInUse_.emplace_back(what, std::move(where));
}

QList<std::pair<QString, QStringList>> TFormMain::AboutDetails() const
{
    QList<std::pair<QString, QStringList>> details;
    if (const std::unique_ptr<ISettingsStore> store = SettingsStoreFactory ? SettingsStoreFactory() : nullptr) {
        const std::string where = store->Where(SettingsKey);
        if (!where.empty())
            details.push_back({QStringLiteral("Settings:"), {QString::fromLocal8Bit(where)}});
    }
    for (const auto& [what, where] : filesInUse_)
        if (const QString path = where ? where() : QString(); !path.isEmpty())
            details.push_back({what + QLatin1Char(':'), {path}});
    QStringList ports;
    for (QAction* a : HardwareMenu->actions())
        if (auto* item = qobject_cast<TMenuItem*>(a); item && item->actionGroup() == portGroup_ && item->Tag() > 0) {
            const std::string device = SerialPorts().DevicePath("COM" + std::to_string(item->Tag()));
            ports << QStringLiteral("COM%1  %2")
                         .arg(item->Tag())
                         .arg(device.empty() ? QStringLiteral("-") : QString::fromLocal8Bit(device));
        }
    details.push_back({QStringLiteral("Ports:"), ports.isEmpty() ? QStringList{QStringLiteral("none found")} : ports});
    return details;
}

void TFormMain::DialogClosed()
{
    // The window becomes the active one again. Without a window manager no
    // activation event comes, so the window is restored here as well.
    if (DialogOpen())
        return;
    activateWindow();
    FormActivate();
}

void TFormMain::SetDialogs(TFormConfig* config, Tfm_About* about)
{
    FormConfig = config;
    fm_About = about;
    if (fm_About)
        fm_About->SetProtocolPath(PathText(Protocol->ProtocolFileName()));
    if (fm_About)
        fm_About->OnFormClose = [this] {
            MakeOpaque();
            repaint();
        };
}
