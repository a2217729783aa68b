#include "app/OrderlyEnd.h"

#include "app/TApplication.h"
#include "app/mainwindow/TFormMain.h"
#include "platform/desktop/EndRequests.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <cstdlib>

namespace {

QPointer<TFormMain> g_form;
QPointer<QSocketNotifier> g_notifier;
QMetaObject::Connection g_quit;
QMetaObject::Connection g_commit;
std::function<void()> g_finish;

// The window's end, then what has to reach the disk.
void End(TFormMain& form)
{
    form.EndOrderly();
    if (g_finish)
        TApplication::Guarded(g_finish);
}

void EndAtExit()
{
    // Reached through exit() while the window still exists: the display is
    // gone and Qt gave up. No more events will come.
    if (TFormMain* f = g_form.data()) {
        g_form = nullptr;
        End(*f);
    }
}

} // namespace

void ConnectOrderlyEnd(TFormMain& form)
{
    DisconnectOrderlyEnd();
    g_form = &form;

    const int fd = EndRequests::Install();
    if (fd >= 0) {
        g_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &form);
        QObject::connect(g_notifier, &QSocketNotifier::activated, &form, [] {
            if (EndRequests::Take() == 0 || !g_form)
                return;
            End(*g_form);
            // Dialogs open in their own loops: quit ends them all.
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        });
    }
    g_quit = QObject::connect(qApp, &QCoreApplication::aboutToQuit, &form, [] {
        if (g_form)
            End(*g_form);
    });
    g_commit = QObject::connect(qApp, &QGuiApplication::commitDataRequest, &form, [](QSessionManager&) {
        if (g_form)
            TApplication::Guarded([] { g_form->WriteSettings(); });
    });

    static const bool registered = std::atexit(EndAtExit) == 0;
    (void)registered;
}

void DisconnectOrderlyEnd()
{
    delete g_notifier.data();
    QObject::disconnect(g_quit);
    QObject::disconnect(g_commit);
    g_form = nullptr;
}

void SetOrderlyEndFinish(std::function<void()> finish)
{
    g_finish = std::move(finish);
}

void RenewOrderlyEndAtExit()
{
    // Runs once more, ahead of the handlers registered since; the later
    // runs find nothing left to do.
    std::atexit(EndAtExit);
}
