/*
 * Routes every exception that escapes an event handler or a Guarded call to ShowCurrentException.
 * That function rethrows the exception to tell a std::exception from anything else, then hands the
 * text to ShowException. ShowException uses the replaceable ErrorDisplay when one is set, and
 * otherwise a modal critical message box over the active window. The constructor sets the name
 * once, and a copy run under another executable name gets that name as its display name.
 */
#include "app/TApplication.h"

#include <QtWidgets/QMessageBox>

#include <stdexcept>

std::function<void(const QString& text)> TApplication::ErrorDisplay;

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    SetNames();
}

void TApplication::SetNames()
{
    // No display name: the system would append it to every window's title
    // (which only a copy under another name wants, SetCopyName).
    setApplicationName(QStringLiteral("PieceCount"));
}

QString TApplication::CopyName(const QString& exeBaseName)
{
    // The comparison ignores case, so "PieceCount" or "PIECECOUNT" also give an empty name, while
    // "line2" comes back unchanged.
    return exeBaseName.compare(QLatin1String("piececount"), Qt::CaseInsensitive) == 0 ? QString() : exeBaseName;
}

void TApplication::SetCopyName(const QString& exeBaseName)
{
    const QString name = CopyName(exeBaseName);
    if (!name.isEmpty())
        setApplicationDisplayName(name);
}

QString TApplication::Title()
{
    return QStringLiteral("PieceCount");
}

namespace {
// Shows the exception being handled; called from inside a catch block.
void ShowCurrentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        TApplication::ShowException(e);
    } catch (...) {
        TApplication::ShowException(std::runtime_error("Unexpected error"));
    }
}
} // namespace

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    // Reached only after an exception has been shown: the event counts as not handled, and the
    // program goes on.
    return false;
}

void TApplication::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        ShowCurrentException();
    }
}

void TApplication::ShowException(const std::exception& e)
{
    const QString text = QString::fromLocal8Bit(e.what());
    if (ErrorDisplay) {
        ErrorDisplay(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
