#pragma once

// POSIX only: the waiting of one port watcher on a terminal (see
// TPosixSerialPorts for how each kind of event is taken).

#include "platform/serial/SerialDevice.h"
#include "platform/serial/TPosixSerialPorts.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The waiter of the open terminal `fd`, for the events of `mask` and with the
// settle time of `settleMs` (both read when the waiting starts; see
// ISerialDevice::SetSettleTime). Both must outlive it.
std::unique_ptr<ISerialEventWaiter> MakePosixSerialWaiter(IPosixSerialSys& sys, int fd,
                                                          const std::atomic<std::uint32_t>& mask,
                                                          const std::atomic<std::uint32_t>& settleMs);
