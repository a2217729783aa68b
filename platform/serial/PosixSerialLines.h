#pragma once

#include "platform/serial/SerialDevice.h"

#include <cerrno>
#include <cstdint>
#include <sys/ioctl.h>

// What the POSIX serial backend's device and its event waiter share: the
// modem lines' bits as a status word, and the errors that say a driver
// does not support a request.

// Left over by a few drivers: "ioctl not supported".
constexpr int kENOIOCTLCMD = 515;

inline std::uint32_t StatusBits(int lines)
{
    std::uint32_t s = 0;
    if (lines & TIOCM_CTS)
        s |= MS_CTS_ON;
    if (lines & TIOCM_DSR)
        s |= MS_DSR_ON;
    if (lines & TIOCM_RNG)
        s |= MS_RING_ON;
    if (lines & TIOCM_CD)
        s |= MS_RLSD_ON;
    return s;
}

inline bool NotSupported(int err)
{
    return err == EINVAL || err == ENOTTY || err == ENOSYS || err == EOPNOTSUPP || err == kENOIOCTLCMD;
}
