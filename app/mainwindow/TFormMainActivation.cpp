#include "app/mainwindow/TFormMain.h"

#include "app/TApplication.h"
#include "app/mainwindow/FormText.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TProtocolWriter.h"
#include "comms/TComPort.h"
#include "dialogs/TFormConfig.h"
#include "dialogs/Tfm_About.h"
#include "gauge/TAnalogMeter.h"
#include "widgets/TBitBtnWithColor.h"
#include "widgets/TTransparentWnd.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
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
            if (active != nullptr && active != this)
                TApplication::Guarded([this] { FormDeactivate(); });
        }
    } else if (e->type() == QEvent::WindowStateChange) {
        auto* sc = static_cast<QWindowStateChangeEvent*>(e);
        if ((sc->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
            TApplication::Guarded([this] { AppRestore(); });
    }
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
    if (result == QDialog::Accepted)
        FormConfig->TakeOver(*AnalogMeter1, ReportZones, ReportCount, ReportMinutes);
}

void TFormMain::About1Click()
{
    if (!fm_About && MakeAbout)
        SetDialogs(FormConfig, MakeAbout());
    if (!fm_About)
        return;
    fm_About->exec();
    DialogClosed();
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
