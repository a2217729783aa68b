#pragma once

// POSIX: the user's home folder, $HOME, or the one of the user's account when
// HOME is unset or empty (a program started by a service, cron or `env -i`);
// null if neither is known.
const char* UserHomeFolder();
