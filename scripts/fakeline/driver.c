// Toggles DSR of the emulated line: N pulses at R pulses per second, each on
// for half the period. Usage: driver SHM N R [nowait] [nocounts]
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

static struct fakeline* line;

static void set_dsr(int on)
{
    line->lines = on ? (line->lines | TIOCM_DSR) : (line->lines & ~TIOCM_DSR);
    __sync_fetch_and_add(&line->dsr, 1);
    __sync_fetch_and_add(&line->seq, 1);
    syscall(SYS_futex, &line->seq, FUTEX_WAKE, 1 << 30, NULL, NULL, 0);
}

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
    const long half = (long)(1e9 / rate / 2);
    struct timespec t, start, end;
    clock_gettime(CLOCK_MONOTONIC, &t);
    start = t;
    for (long i = 0; i < n; ++i) {
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL);
        set_dsr(1);
        add_ns(&t, half);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL);
        set_dsr(0);
        add_ns(&t, half);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double s = (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9;
    printf("%ld pulses in %.2f s: %.1f pulses/s\n", n, s, n / s);
    return 0;
}
