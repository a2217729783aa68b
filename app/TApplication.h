#pragma once

#include <QtWidgets/QApplication>

#include <exception>
#include <functional>

// The application object. It is the one place where an exception that escapes
// an event handler ends up: the default error display shows its text in a
// message box (error icon, the application's title as caption) and the
// program goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs a handler; an exception it throws goes to the default error display.
    static void Guarded(const std::function<void()>& handler);

    // The default error display. Tests replace it to watch what is shown.
    static void ShowException(const std::exception& e);
    static std::function<void(const QString& text)> ErrorDisplay;

    static QString Title();
    // Names the application; window titles stay exactly as the windows set them.
    static void SetNames();
    // The name of a copy of the program under another name (the executable's
    // base name "line2" of line2 or line2.exe), which tells two lines apart;
    // empty for piececount itself, written in any case.
    static QString CopyName(const QString& exeBaseName);
    // A copy under another name carries that name in every window title
    // ("History — line2"): it becomes the application's display name, which
    // the window system appends to each title.
    static void SetCopyName(const QString& exeBaseName);
};
