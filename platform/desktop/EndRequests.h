#pragma once

// Requests from outside to end the program in order: SIGTERM, SIGINT and
// SIGHUP on POSIX systems (a logout, `kill`, `systemctl stop`, Ctrl+C in a
// terminal). The signal handlers only write the signal's number to a pipe;
// the program reads it from its event loop and ends as if the user had chosen
// Exit. Further signals while it does so only add to the pipe, so they cannot
// cut the orderly end short. SIGPIPE is ignored: writing to a display whose
// server has died must not end the program before it has saved.
namespace EndRequests {

// Installs the handlers once; returns the descriptor to watch for reading, or
// -1 where there is nothing to watch (Windows: the session's end reaches the
// program as window messages).
int Install();

// Takes what is waiting in the pipe without blocking; returns the number of
// the last signal taken, or 0 if none was waiting.
int Take();

} // namespace EndRequests
