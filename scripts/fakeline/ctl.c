// Acts on an emulated line: pulls its adapter out or puts it back (waking a
// waiting TIOCMIWAIT), or prints its counters. Usage: ctl SHM unplug|plug|opens|pulses
#define _GNU_SOURCE
#include "fakeline.h"
#include <fcntl.h>
#include <linux/futex.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    int fd = open(argv[1], O_RDWR);
    struct fakeline* line = mmap(NULL, sizeof *line, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (fd < 0 || line == MAP_FAILED)
        return 1;
    if (!strcmp(argv[2], "unplug") || !strcmp(argv[2], "plug")) {
        line->unplugged = !strcmp(argv[2], "unplug");
        __sync_fetch_and_add(&line->seq, 1);
        syscall(SYS_futex, &line->seq, FUTEX_WAKE, 1 << 30, NULL, NULL, 0);
    } else if (!strcmp(argv[2], "opens")) {
        printf("%d\n", line->opens);
    } else if (!strcmp(argv[2], "pulses")) {
        printf("%d\n", line->dsr / 2); // each pulse is two changes of DSR
    } else {
        return 2;
    }
    return 0;
}
