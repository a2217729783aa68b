/*
 * Keeps one running copy per user and name with an flock on "<name>.lock" in the lock folder, and
 * lets later starts signal that copy through a FIFO "<name>.raise" beside it. Acquire must run
 * first: it chooses the folder and opens the descriptors that the destructor closes and
 * TakeRaiseRequests reads.
 */
#include "platform/desktop/TSingleInstance.h"

#include "platform/desktop/LockFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <utility>

TSingleInstance::TSingleInstance(std::string name, std::string lockDir)
    : name_(std::move(name))
    , dir_(std::move(lockDir))
{
}

TSingleInstance::~TSingleInstance()
{
    if (raiseWatch_ > 0) {
        ::close(static_cast<int>(raiseWatch_));
        ::close(static_cast<int>(raiseKeep_));
        ::unlink((dir_ + "/" + name_ + ".raise").c_str());
    }
    if (lock_ > 0)
        ::close(static_cast<int>(lock_)); // drops the lock
}

TSingleInstance::TResult TSingleInstance::Acquire()
{
    if (name_.empty() || name_.find('/') != std::string::npos) {
        problem_ = "no program name to lock";
        return TResult::Unavailable;
    }
    if (dir_.empty())
        dir_ = ChooseLockFolder(LockPlacesOfThisUser(), problem_);
    if (dir_.empty())
        return TResult::Unavailable;

    const std::string lockPath = dir_ + "/" + name_ + ".lock";
    // O_NOFOLLOW refuses a symbolic link in the lock's place; O_NONBLOCK keeps the open from
    // waiting should something other than a plain file stand there.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        problem_ = lockPath + ": " + std::generic_category().message(errno);
        return TResult::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        // EWOULDBLOCK means another process holds the lock; any other error leaves no way to tell,
        // so the caller runs without one.
        if (e == EWOULDBLOCK)
            return TResult::Running;
        problem_ = lockPath + ": " + std::generic_category().message(e);
        return TResult::Unavailable;
    }
    lock_ = fd;

    // The channel through which later starts ask us to come to the front. A
    // writer of our own keeps the pipe from reporting an end of file.
    const std::string fifo = dir_ + "/" + name_ + ".raise";
    ::unlink(fifo.c_str());
    // The old FIFO is unlinked just above, so one left by a copy that crashed is made anew. If the
    // FIFO cannot be made, the lock still holds and raise requests simply go unwatched.
    if (::mkfifo(fifo.c_str(), 0600) == 0) {
        const int r = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // The write end is opened only after a reader exists, because a non-blocking open of a
        // FIFO for writing fails with ENXIO while no reader has it open.
        const int w = r >= 0 ? ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        if (r >= 0 && w >= 0) {
            raiseWatch_ = r;
            raiseKeep_ = w;
        } else {
            if (r >= 0)
                ::close(r);
            ::unlink(fifo.c_str());
        }
    }
    return TResult::First;
}

bool TSingleInstance::AskToRaise()
{
    if (dir_.empty())
        return false;
    const std::string fifo = dir_ + "/" + name_ + ".raise";
    struct stat st {};
    if (::lstat(fifo.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
        return false;
    const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (w < 0)
        return false;
    const char b = 1;
    const bool ok = ::write(w, &b, 1) == 1;
    ::close(w);
    return ok;
}

bool TSingleInstance::TakeRaiseRequests()
{
    if (raiseWatch_ <= 0)
        return false;
    bool any = false;
    char buf[64];
    // Drains every waiting byte; the read end is non-blocking, so the loop stops once it is empty,
    // and several requests count as one.
    while (::read(static_cast<int>(raiseWatch_), buf, sizeof buf) > 0)
        any = true;
    return any;
}
