/*
 * Asks `ports` whether each of COM1..COM16 exists by name and records the answers as a bit mask
 * and the highest number found.
 */
#include "comms/TComPortProbe.h"

#include <string>

TComPortProbe ProbeComPorts(ISerialPorts& ports)
{
    TComPortProbe result;
    for (int n = 1; n <= 16; ++n) {
        if (ports.Exists("COM" + std::to_string(n))) {
            result.Found = static_cast<std::uint16_t>(result.Found | (1u << (n - 1)));
            result.Highest = n;
        }
    }
    return result;
}
