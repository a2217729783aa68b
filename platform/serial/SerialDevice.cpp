/*
 * Keeps the process-wide ports: a pointer set by SetSerialPorts takes the place of the system's
 * ports, and null brings them back.
 */
#include "platform/serial/SerialDevice.h"

namespace {
ISerialPorts* g_current = nullptr;
}

ISerialPorts& SerialPorts()
{
    return g_current ? *g_current : SystemSerialPorts();
}
void SetSerialPorts(ISerialPorts* ports)
{
    g_current = ports;
}
