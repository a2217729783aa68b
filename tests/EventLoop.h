#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>

#include <functional>

// Runs the user-interface thread's events until `done` holds. Every event the
// test waits for wakes the loop; the deadline only guards against a hang.
inline bool PumpUntil(const std::function<bool()>& done, int safetyMs = 10000)
{
    QDeadlineTimer deadline(safetyMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}
