#pragma once

#include "platform/SerialDevice.h"

#include <cstdint>

// The ports COM1..COM16 present on the machine.
struct TComPortProbe {
    std::uint16_t Found = 0; // bit n-1 set when COMn is present
    int Highest = 0;         // the highest n found; 0 when none
};

// Opens COM1..COM16 in turn, exclusively and only if they exist; a port
// counts when it opens and is a real serial line. Every device opened is
// closed again at once.
TComPortProbe ProbeComPorts(ISerialPorts& ports);
