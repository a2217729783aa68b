#pragma once

#include "platform/serial/TPosixSerialPorts.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The event waiter of a POSIX serial device (TPosixSerialWaiter_posix.cpp):
// modem-line changes from a helper thread in TIOCMIWAIT (or reading the lines
// every millisecond), the driver's transition counters, received characters
// through poll. `mask` is the device's event mask, read at the first wait.
std::unique_ptr<ISerialEventWaiter> MakePosixSerialWaiter(IPosixSerialSys& sys, int fd,
                                                          const std::atomic<std::uint32_t>& mask);
