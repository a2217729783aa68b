// Toggles DSR of the emulated line: N pulses at R pulses per second, each on
// for half the period; with B bounces, each closure first chatters B times
// (off and on again, 0.3 ms apart). Usage: driver SHM N R [B]
#define _GNU_SOURCE
#include "fakeline.h"
#include <fcntl.h>
#include <linux/futex.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// The shared state from the file named by the first argument, mapped in main.
static struct fakeline* line;

// The bit changes first, then the DSR counter, then seq, so a waiter that sees seq move also sees
// the counter moved; the wake reaches every waiter (1 << 30). Each call is one transition, so ctl
// reports pulses as dsr / 2.
static void set_dsr(int on)
{
    line->lines = on ? (line->lines | TIOCM_DSR) : (line->lines & ~TIOCM_DSR);
    __sync_fetch_and_add(&line->dsr, 1);
    __sync_fetch_and_add(&line->seq, 1);
    syscall(SYS_futex, &line->seq, FUTEX_WAKE, 1 << 30, NULL, NULL, 0);
}

// Expects a non-negative ns and carries whole seconds into tv_sec.
static void add_ns(struct timespec* t, long ns)
{
    t->tv_nsec += ns;
    while (t->tv_nsec >= 1000000000L) {
        t->tv_nsec -= 1000000000L;
        t->tv_sec++;
    }
}

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    int fd = open(argv[1], O_RDWR);
    line = mmap(NULL, sizeof *line, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    const long n = atol(argv[2]);
    const double rate = atof(argv[3]);
    // Half a period in nanoseconds: at R = 10 the period is 100 ms, so each half is 50 000 000 ns.
    const long half = (long)(1e9 / rate / 2);
    const int bounces = argc > 4 ? atoi(argv[4]) : 0;
    const long gap = 300000;
    struct timespec t, start, end;
    long longChatter[3] = {0, 0, 0}; // closures whose chatter lasted 5, 10, 20 ms or more
    clock_gettime(CLOCK_MONOTONIC, &t);
    start = t;
    for (long i = 0; i < n; ++i) {
        // Deadlines are absolute and advance from t in fixed steps, so a late wake shortens the
        // next wait instead of adding up.
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL);
        set_dsr(1);
        struct timespec first, last;
        clock_gettime(CLOCK_MONOTONIC, &first);
        // The bounces take their deadlines from the closure's. They eat into the on half, whose
        // end is still t plus half.
        struct timespec b = t;
        for (int k = 0; k < bounces; ++k) {
            add_ns(&b, gap);
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &b, NULL);
            set_dsr(0);
            add_ns(&b, gap);
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &b, NULL);
            set_dsr(1);
        }
        clock_gettime(CLOCK_MONOTONIC, &last);
        // Nominally B · 0.6 ms from the first rise to the last; anything longer means this process
        // woke late.
        const double ms = (last.tv_sec - first.tv_sec) * 1e3 + (last.tv_nsec - first.tv_nsec) * 1e-6;
        longChatter[0] += ms >= 5;
        longChatter[1] += ms >= 10;
        longChatter[2] += ms >= 20;
        add_ns(&t, half);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL);
        set_dsr(0);
        add_ns(&t, half);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    // The measured rate, from the start to just after the last deadline.
    const double s = (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9;
    printf("%ld pulses in %.2f s: %.1f pulses/s\n", n, s, n / s);
    if (bounces)
        printf("closures whose chatter lasted >= 5 / 10 / 20 ms (this driver delayed by the load): %ld / %ld / %ld\n",
               longChatter[0], longChatter[1], longChatter[2]);
    return 0;
}
