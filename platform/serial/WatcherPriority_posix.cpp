#include "platform/serial/WatcherPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

bool RaiseWatcherPriority()
{
    // The lowest real-time priority is enough to run ahead of every ordinary
    // thread; the watcher blocks between changes, so it takes next to no time.
    sched_param param{};
    param.sched_priority = 1;
#ifdef __linux__
    const auto tid = static_cast<pid_t>(::syscall(SYS_gettid));
    if (::sched_setscheduler(tid, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0)
        return true;
    // A nice value of this thread alone (Linux keeps one per thread).
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), -10) == 0;
#else
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
#endif
}
