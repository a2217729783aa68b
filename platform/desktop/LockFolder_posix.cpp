/*
 * Works out where one user's locks may live and picks the first place that is a real folder of
 * that user's, closed to others. LockPlacesOfThisUser reads the environment and the effective user
 * id into a TLockPlaces. ChooseLockFolder then tries Runtime, Shared and Private in that order,
 * making the last two when missing. It returns the chosen path, or empty. PrivateFolder is the
 * test every place must pass; Unsafe turns a failed test into the reason that goes into `problem`.
 */
#include "platform/desktop/LockFolder.h"

#include "platform/files/HomeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A real folder (no link), owned by `owner` and closed to everyone else.
bool PrivateFolder(const std::string& dir, uid_t owner)
{
    // lstat, not stat, so a link to a folder fails the test instead of being followed.
    struct stat st {};
    // The 077 mask holds the group and other bits: 0700 passes, 0750 fails.
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == owner && (st.st_mode & 077) == 0;
}

// Why `dir` is not a private folder of the owner's.
std::string Unsafe(const std::string& dir, uid_t owner)
{
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        return dir + ": " + std::generic_category().message(errno);
    if (S_ISLNK(st.st_mode))
        return dir + " is a link";
    if (!S_ISDIR(st.st_mode))
        return dir + " is no folder";
    if (st.st_uid != owner)
        return dir + " belongs to another user";
    // Links, non-folders and foreign owners are already ruled out here, so only open permission
    // bits remain.
    return dir + " is open to other users";
}

} // namespace

TLockPlaces LockPlacesOfThisUser()
{
    TLockPlaces places;
    places.Owner = ::geteuid();
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x == '/')
        places.Runtime = x;
    // The user id makes the name per user: uid 1000 gives a name ending in -1000.
    places.Shared = "/tmp/piececount-" + std::to_string(places.Owner);
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        places.Private = std::string(state) + "/piececount-lock";
    else if (const char* home = UserHomeFolder(); home && *home == '/')
        places.Private = std::string(home) + "/.local/state/piececount-lock";
    return places;
}

std::string ChooseLockFolder(const TLockPlaces& places, std::string& problem)
{
    problem.clear();
    // Runtime is only taken as it is; it is never made or repaired.
    if (!places.Runtime.empty() && PrivateFolder(places.Runtime, places.Owner))
        return places.Runtime;
    if (!places.Shared.empty()) {
        // EEXIST is not an error: whatever already holds the name is judged by PrivateFolder
        // below.
        if (::mkdir(places.Shared.c_str(), 0700) != 0 && errno != EEXIST)
            problem = places.Shared + ": " + std::generic_category().message(errno);
        else if (PrivateFolder(places.Shared, places.Owner))
            return places.Shared;
        else
            problem = Unsafe(places.Shared, places.Owner);
    }
    if (places.Private.empty()) {
        // Keeps any earlier reason: "X belongs to another user; no home folder".
        problem += problem.empty() ? "no home folder" : "; no home folder";
        return {};
    }
    std::error_code ec;
    // Errors are ignored here because the mkdir below reports any failure.
    std::filesystem::create_directories(std::filesystem::path(places.Private).parent_path(), ec);
    if (::mkdir(places.Private.c_str(), 0700) != 0 && errno != EEXIST) {
        problem += (problem.empty() ? "" : "; ") + places.Private + ": " + std::generic_category().message(errno);
        return {};
    }
    struct stat st {};
    // Only the owner's own real folder is tightened, for example 0755 to 0700; a link or a foreign
    // folder is left alone.
    if (::lstat(places.Private.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == places.Owner &&
        (st.st_mode & 077) != 0)
        ::chmod(places.Private.c_str(), st.st_mode & 0700);
    // Checked again because the chmod may have failed.
    if (!PrivateFolder(places.Private, places.Owner)) {
        problem += (problem.empty() ? "" : "; ") + Unsafe(places.Private, places.Owner);
        return {};
    }
    // For example, with Shared owned by someone else, the caller gets Private and a problem ending
    // "; the lock is kept in" and the path.
    if (!problem.empty())
        problem += "; the lock is kept in " + places.Private;
    return places.Private;
}
