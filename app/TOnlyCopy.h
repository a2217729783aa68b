#pragma once

#include "platform/desktop/TSingleInstance.h"

#include <QtCore/QString>

#include <memory>

class QObject;
class QWidget;

// Makes this start the one running copy of the program for its user and its
// executable's name, or hands over to the copy that runs already.
class TOnlyCopy {
public:
    // lockDir: where the lock lives (empty: the user's runtime folder).
    explicit TOnlyCopy(const QString& exePath, const std::string& lockDir = {});
    ~TOnlyCopy();

    // True when another copy runs; it has been asked to come to the front.
    bool Second() const { return second_; }
    // With Second: whether the request reached the running copy.
    bool Raised() const { return raised_; }

    // In the running copy: brings the window to the front whenever a later
    // start asks for it.
    void RaiseOnRequest(QWidget& window);

private:
    TSingleInstance instance_;
    bool second_ = false;
    bool raised_ = false;
    QObject* watcher_ = nullptr;
};
