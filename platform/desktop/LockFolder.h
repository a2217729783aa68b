#pragma once

// POSIX only: where a user's one-copy locks live. The runtime folder the
// session gives ($XDG_RUNTIME_DIR) is the place; without one, a fixed name in
// /tmp that every start of the user's finds again. Anyone may take that name
// first (a folder of another user's, one open to others, a file, a link): then
// the lock goes to a private folder under the user's own home, where no one
// else can, and every later start of the user's finds the same.

#include <string>
#include <sys/types.h>

struct TLockPlaces {
    std::string Runtime; // $XDG_RUNTIME_DIR; empty when unset
    std::string Shared;  // /tmp/piececount-<uid>
    std::string Private; // ${XDG_STATE_HOME:-$HOME/.local/state}/piececount-lock; empty without a home
    uid_t Owner = 0;     // the user whose folders they must be
};

// The places of the user running this program.
TLockPlaces LockPlacesOfThisUser();

// The first of the places that is a folder of the owner's, closed to others:
// Runtime as it is; Shared, made if missing; Private, made with its parents if
// missing (and closed to others if it is the owner's folder but open). Empty
// when none is, with `problem` saying why. When Shared was taken or unsafe,
// `problem` says so also when Private is chosen.
std::string ChooseLockFolder(const TLockPlaces& places, std::string& problem);
