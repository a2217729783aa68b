// Shared state of an emulated modem line: lines, transition counters and a
// futex word that moves with every change.
#pragma once
#include <stdint.h>
struct fakeline {
    volatile int lines;              // TIOCM_* bits
    volatile int cts, dsr, rng, dcd; // transition counters
    volatile uint32_t seq;           // futex word, +1 per change
    volatile int no_wait;            // 1: TIOCMIWAIT fails with EINVAL (a driver without it)
    volatile int no_counts;          // 1: TIOCGICOUNT fails with EINVAL
    volatile int unplugged;          // 1: the adapter is out: modem ioctls fail with EIO, open with ENOENT
    volatile int opens;              // opens of the terminal's path, by every process of the shim
};
