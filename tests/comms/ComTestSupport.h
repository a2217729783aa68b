#pragma once

#include "comms/TComPort.h"
#include "platform/FakeSerialDevice.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>

#include <functional>
#include <memory>

// Runs the user-interface thread's events until `done` holds. Every
// hand-over of the watcher is an event that wakes the loop; the deadline is
// only a safety net against a hang.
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

// A port on a fake COM1 with the main window's settings.
struct TComPortFixture {
    TFakeSerialPorts ports;
    std::shared_ptr<TFakeSerialLine> line = ports.Add("COM1");
    TComPort port{&ports};

    // The tests' handlers capture their locals, which are gone by now.
    ~TComPortFixture()
    {
        port.OnRxChar = nullptr;
        for (TNotifyEvent* e : {&port.OnTxEmpty, &port.OnBreak, &port.OnRing, &port.OnCTS, &port.OnDSR, &port.OnRLSD,
                                &port.OnRxFlag, &port.OnError, &port.OnOpen, &port.OnClose})
            *e = nullptr;
    }

    void UseFormSettings()
    {
        port.SetBaudRate(br9600);
        port.SetBaudRateUser(28800);
        port.SetPort(1);
        port.SetDataBits(5);
        port.SetEvents({evDSR});
        port.SetWriteBufSize(64);
        port.SetReadBufSize(64);
    }
};
