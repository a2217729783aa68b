#pragma once

// POSIX only: the modem lines as the kernel names them and as a status word
// (MS_* bits), shared by the serial device and its waiter.

#include "platform/serial/SerialDevice.h"

#include <cerrno>
#include <cstdint>
#include <sys/ioctl.h>

// The status word (MS_* bits) of TIOCMGET's line bits.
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

// An error number that says the driver does not have the call.
inline bool NotSupported(int err)
{
    constexpr int ENOIOCTLCMD = 515; // leaks out of a few drivers
    return err == EINVAL || err == ENOTTY || err == ENOSYS || err == EOPNOTSUPP || err == ENOIOCTLCMD;
}
