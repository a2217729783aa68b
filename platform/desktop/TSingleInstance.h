#pragma once

#include <cstdint>
#include <string>

// One running copy of a program per user and program name. The first copy
// holds a lock for as long as it runs (the system drops it when the process
// ends, however it ends, so a crash leaves nothing stale behind). A later
// start finds the lock taken, asks the running copy to come to the front and
// ends. A renamed copy has a name of its own and runs beside the first.
class TSingleInstance {
public:
    enum class TResult {
        First,      // this is the one running copy
        Running,    // another copy holds the lock
        Unavailable // no lock could be made: run anyway
    };

    // name: the executable's base name. lockDir: where the lock lives; empty
    // means the user's runtime folder ($XDG_RUNTIME_DIR, or a private folder
    // of the user's in /tmp, or one under the user's home when that name in
    // /tmp is taken: see LockFolder.h). Not used on Windows, whose named
    // objects live in the session's namespace.
    explicit TSingleInstance(std::string name, std::string lockDir = {});
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    TResult Acquire();
    // Why Acquire gave Unavailable; otherwise what was wrong with the usual
    // place of the lock, if anything (the lock is then elsewhere).
    const std::string& Problem() const { return problem_; }

    // From a later start: asks the running copy to come to the front. True
    // when the request reached the running copy's channel.
    bool AskToRaise();

    // In the running copy: what to watch for such requests. POSIX: a
    // descriptor that turns readable; Windows: an event handle. 0 when none.
    std::intptr_t RaiseRequests() const { return raiseWatch_; }
    // Takes the requests waiting; true if there was one (on Windows, true
    // whenever there is a channel: the watch itself took the request).
    bool TakeRaiseRequests();

private:
    std::string name_;
    std::string dir_;
    std::string problem_;
    std::intptr_t lock_ = 0;
    std::intptr_t raiseWatch_ = 0;
    std::intptr_t raiseKeep_ = 0;
};
