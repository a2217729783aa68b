/*
 * Claims a single-instance lock named after the executable's base name and decides what this start
 * is: the first copy, a second copy that has asked the running one to come forward, or a copy that
 * cannot get the lock and runs anyway after a warning. In the first copy, RaiseOnRequest watches
 * the handle TSingleInstance gives for raise requests with a Qt notifier; each signal drains the
 * pending requests and brings the window forward. The notifier belongs to this object and is
 * deleted with it.
 */
#include "app/TOnlyCopy.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#ifdef Q_OS_WIN
#include <QtCore/QWinEventNotifier>
#else
#include <QtCore/QSocketNotifier>
#endif

#include <cstdio>

// completeBaseName drops only the last suffix, so "/opt/x/count.exe" gives the lock name "count".
TOnlyCopy::TOnlyCopy(const QString& exePath, const std::string& lockDir)
    : instance_(QFileInfo(exePath).completeBaseName().toStdString(), lockDir)
{
    const TSingleInstance::TResult result = instance_.Acquire();
    // A problem that comes with First or Running is printed here as a note; with Unavailable it
    // goes into the warning below instead, so it is printed once.
    if (result != TSingleInstance::TResult::Unavailable && !instance_.Problem().empty())
        std::fprintf(stderr, "PieceCount: %s.\n", instance_.Problem().c_str()); // someone took the usual place
    switch (result) {
    case TSingleInstance::TResult::First:
        break;
    case TSingleInstance::TResult::Running:
        second_ = true;
        raised_ = instance_.AskToRaise();
        break;
    case TSingleInstance::TResult::Unavailable:
        std::fprintf(stderr, "PieceCount: cannot make sure only one copy runs (%s); running anyway.\n",
                     instance_.Problem().c_str());
        break;
    }
}

TOnlyCopy::~TOnlyCopy()
{
    delete watcher_;
}

void TOnlyCopy::RaiseOnRequest(QWidget& window)
{
    const std::intptr_t h = instance_.RaiseRequests();
    // A zero handle means there is no request channel; a second call finds the watcher already
    // made and returns, so one notifier at most watches.
    if (!h || watcher_)
        return;
    // QPointer turns null if the window is destroyed, so a late request then does nothing.
    QPointer<QWidget> w(&window);
    auto raise = [this, w] {
        // Nothing is raised unless TakeRaiseRequests reports a request.
        if (!instance_.TakeRaiseRequests() || !w)
            return;
        // A minimized window is restored first, or raise and activateWindow would leave it
        // minimized.
        if (w->isMinimized())
            w->showNormal();
        w->show();
        w->raise();
        w->activateWindow();
    };
#ifdef Q_OS_WIN
    auto* n = new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(h));
    // The notifier is also the connection's context, so the connection ends when the destructor
    // deletes it.
    QObject::connect(n, &QWinEventNotifier::activated, n, raise);
#else
    auto* n = new QSocketNotifier(static_cast<qintptr>(h), QSocketNotifier::Read);
    QObject::connect(n, &QSocketNotifier::activated, n, raise);
#endif
    watcher_ = n;
}
