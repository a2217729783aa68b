#pragma once

#include "platform/serial/SerialDevice.h"

#include <cstdint>

// The ports COM1..COM16 present on the machine.
struct TComPortProbe {
    std::uint16_t Found = 0; // bit n-1 set when COMn is present
    int Highest = 0;         // the highest n found; 0 when none
};

// Looks for COM1..COM16 without opening any of them: the only port ever
// opened is the one the user chose.
TComPortProbe ProbeComPorts(ISerialPorts& ports);
