/*
 * Each COMn that opens and reports a serial line sets bit n-1 of Found (COM3 sets 0x0004) and
 * raises Highest to n.
 */
#include "comms/ComPortProbe.h"

#include <string>

TComPortProbe ProbeComPorts(ISerialPorts& ports)
{
    TComPortProbe result;
    for (int n = 1; n <= 16; ++n) {
        const std::unique_ptr<ISerialDevice> device = ports.Open("COM" + std::to_string(n));
        if (device && device->IsSerialLine()) {
            result.Found = static_cast<std::uint16_t>(result.Found | (1u << (n - 1)));
            result.Highest = n;
        }
    }
    return result;
}
