#pragma once

// Raises the calling thread's scheduling priority, so that it wakes at once
// when a serial line changes even while other programs keep every core busy:
// on Linux the lowest real-time priority (SCHED_FIFO 1), where the process
// may have it (RLIMIT_RTPRIO, or the privilege), else a nice value of -10
// where allowed; on Windows THREAD_PRIORITY_TIME_CRITICAL. Where the system
// allows none of it, nothing changes, quietly. True when the priority was
// raised.
bool RaiseWatcherPriority();
