// LD_PRELOAD shim: ioctls on the terminal FAKELINE_TTY see the modem lines of
// the shared file FAKELINE_SHM (TIOCMGET, TIOCMIWAIT, TIOCGICOUNT, TIOCMBIS,
// TIOCMBIC); everything else goes to the real call. Opens of the terminal's
// path are counted; while the line is unplugged they fail with ENOENT, stat
// finds nothing, and the modem ioctls fail with EIO (a waiting TIOCMIWAIT
// too), as they do when a USB adapter is pulled out.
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
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Null when FAKELINE_SHM is unset, or when its file cannot be opened or mapped; then every wrapper
// passes straight through.
static struct fakeline* line;
// Also marks that init has run.
static int (*real_ioctl)(int, unsigned long, ...);
// DTR and RTS as set by this process. They are kept here, not in the shared file, and merged into
// TIOCMGET's answer.
static int dtr_rts;

// Runs lazily, from each wrapper. The file's descriptor is closed right after mmap; the mapping
// stays.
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

static int is_tty_path(const char* path)
{
    const char* tty = getenv("FAKELINE_TTY");
    // An exact string comparison: another spelling of the same path is not taken for the terminal.
    return line && tty && path && strcmp(path, tty) == 0;
}

// Counts an open of the terminal; 0 to go on, -1 (ENOENT) while unplugged.
static int open_check(const char* path)
{
    init();
    if (!is_tty_path(path))
        return 0;
    // Every open of the path is counted, including those refused just below.
    __sync_fetch_and_add(&line->opens, 1);
    if (line->unplugged) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}

static mode_t mode_arg(int flags, va_list ap)
{
    // The mode argument is read only when the flags say one was passed. O_TMPFILE holds more than
    // one bit, so it is tested with the full mask.
    return ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) ? va_arg(ap, mode_t) : 0;
}

// Each wrapper looks up the next definition of its own name once. A refused open returns -1 with
// the errno set by open_check.
#define OPEN_WRAPPER(name)                                                     \
    int name(const char* path, int flags, ...)                                 \
    {                                                                          \
        static int (*real)(const char*, int, ...);                             \
        if (!real)                                                             \
            real = dlsym(RTLD_NEXT, #name);                                    \
        va_list ap;                                                            \
        va_start(ap, flags);                                                   \
        const mode_t mode = mode_arg(flags, ap);                               \
        va_end(ap);                                                            \
        return open_check(path) ? -1 : real(path, flags, mode);                \
    }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

#define OPENAT_WRAPPER(name)                                                   \
    int name(int dir, const char* path, int flags, ...)                        \
    {                                                                          \
        static int (*real)(int, const char*, int, ...);                        \
        if (!real)                                                             \
            real = dlsym(RTLD_NEXT, #name);                                    \
        va_list ap;                                                            \
        va_start(ap, flags);                                                   \
        const mode_t mode = mode_arg(flags, ap);                               \
        va_end(ap);                                                            \
        return open_check(path) ? -1 : real(dir, path, flags, mode);           \
    }
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)

#define STAT_WRAPPER(name, type)                                               \
    int name(const char* path, struct type* st)                                \
    {                                                                          \
        static int (*real)(const char*, struct type*);                         \
        if (!real)                                                             \
            real = dlsym(RTLD_NEXT, #name);                                    \
        init();                                                                \
        if (is_tty_path(path) && line->unplugged) {                            \
            errno = ENOENT;                                                    \
            return -1;                                                         \
        }                                                                      \
        return real(path, st);                                                 \
    }
STAT_WRAPPER(stat, stat)
STAT_WRAPPER(stat64, stat64)

static int is_fake(int fd)
{
    const char* tty = getenv("FAKELINE_TTY");
    if (!line || !tty)
        return 0;
    char proc[64], target[256];
    // A descriptor is matched by the path its /proc link names, however it was opened or
    // duplicated; the kernel gives the resolved path, which must equal FAKELINE_TTY exactly.
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(proc, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    // readlink does not terminate the text; a target of 255 bytes or more is cut short and then
    // does not match.
    target[n] = 0;
    return strcmp(target, tty) == 0;
}

int ioctl(int fd, unsigned long req, ...)
{
    va_list ap;
    va_start(ap, req);
    // Each intercepted request takes one argument: a pointer, or for TIOCMIWAIT a mask passed by
    // value.
    void* arg = va_arg(ap, void*);
    va_end(ap);
    init();
    // The cheap request test comes first, so other ioctls skip the readlink.
    if ((req == TIOCMGET || req == TIOCMIWAIT || req == TIOCGICOUNT || req == TIOCMBIS || req == TIOCMBIC) &&
        is_fake(fd)) {
        if (line->unplugged) {
            errno = EIO;
            return -1;
        }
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
            // Fields the shared file does not keep read as zero.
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
            // The counters at entry. The wait ends once a watched counter has moved away from
            // these, whatever state the lines are in.
            const int cts = line->cts, dsr = line->dsr, rng = line->rng, dcd = line->dcd;
            for (;;) {
                // seq is read before the checks. A change after this read makes FUTEX_WAIT return
                // at once with EAGAIN, so the loop checks again and no wake-up is lost.
                const uint32_t seq = line->seq;
                if (line->unplugged) {
                    errno = EIO;
                    return -1;
                }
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
    // Requests that are not emulated, and descriptors of other files, go to the real ioctl.
    return real_ioctl(fd, req, arg);
}
