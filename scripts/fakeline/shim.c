// LD_PRELOAD shim: ioctls on the terminal FAKELINE_TTY see the modem lines of
// the shared file FAKELINE_SHM (TIOCMGET, TIOCMIWAIT, TIOCGICOUNT, TIOCMBIS,
// TIOCMBIC); everything else goes to the real call.
#define _GNU_SOURCE
#include "fakeline.h"
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <linux/serial.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

static struct fakeline* line;
static int (*real_ioctl)(int, unsigned long, ...);
static int dtr_rts;

static void init(void)
{
    if (real_ioctl)
        return;
    real_ioctl = dlsym(RTLD_NEXT, "ioctl");
    const char* shm = getenv("FAKELINE_SHM");
    if (shm) {
        int fd = open(shm, O_RDWR);
        if (fd >= 0) {
            line = mmap(NULL, sizeof *line, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            close(fd);
            if (line == MAP_FAILED)
                line = NULL;
        }
    }
}

static int is_fake(int fd)
{
    const char* tty = getenv("FAKELINE_TTY");
    if (!line || !tty)
        return 0;
    char proc[64], target[256];
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(proc, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = 0;
    return strcmp(target, tty) == 0;
}

int ioctl(int fd, unsigned long req, ...)
{
    va_list ap;
    va_start(ap, req);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    init();
    if ((req == TIOCMGET || req == TIOCMIWAIT || req == TIOCGICOUNT || req == TIOCMBIS || req == TIOCMBIC) &&
        is_fake(fd)) {
        switch (req) {
        case TIOCMGET:
            *(int*)arg = line->lines | dtr_rts;
            return 0;
        case TIOCMBIS:
            dtr_rts |= *(int*)arg & (TIOCM_DTR | TIOCM_RTS);
            return 0;
        case TIOCMBIC:
            dtr_rts &= ~(*(int*)arg & (TIOCM_DTR | TIOCM_RTS));
            return 0;
        case TIOCGICOUNT: {
            if (line->no_counts) {
                errno = EINVAL;
                return -1;
            }
            struct serial_icounter_struct* c = arg;
            memset(c, 0, sizeof *c);
            c->cts = line->cts;
            c->dsr = line->dsr;
            c->rng = line->rng;
            c->dcd = line->dcd;
            return 0;
        }
        case TIOCMIWAIT: {
            if (line->no_wait) {
                errno = EINVAL;
                return -1;
            }
            const int mask = (int)(unsigned long)arg;
            const int cts = line->cts, dsr = line->dsr, rng = line->rng, dcd = line->dcd;
            for (;;) {
                const uint32_t seq = line->seq;
                if (((mask & TIOCM_CTS) && line->cts != cts) || ((mask & TIOCM_DSR) && line->dsr != dsr) ||
                    ((mask & TIOCM_RNG) && line->rng != rng) || ((mask & TIOCM_CD) && line->dcd != dcd))
                    return 0;
                // A signal ends the wait with EINTR, as the driver's does.
                if (syscall(SYS_futex, &line->seq, FUTEX_WAIT, seq, NULL, NULL, 0) != 0 && errno == EINTR)
                    return -1;
            }
        }
        }
    }
    return real_ioctl(fd, req, arg);
}
