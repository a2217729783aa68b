#include "app/TApplication.h"

#include <QtWidgets/QMessageBox>

std::function<void(const QString& text)> TApplication::ErrorDisplay;

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("PieceCount"));
    setApplicationDisplayName(QStringLiteral("PieceCount"));
}

QString TApplication::Title()
{
    return QStringLiteral("PieceCount");
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(std::runtime_error("Unexpected error"));
    }
    return false;
}

void TApplication::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(std::runtime_error("Unexpected error"));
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
