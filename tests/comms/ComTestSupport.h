#pragma once

#include "comms/TComPort.h"
#include "tests/fakes/FakeSerialDevice.h"
#include "tests/EventLoop.h"

#include <functional>
#include <memory>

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
                                &port.OnRxFlag, &port.OnError, &port.OnOpen, &port.OnClose, &port.OnLost})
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
