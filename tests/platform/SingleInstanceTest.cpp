/*
 * Checks that only one copy per program name runs, with a lock kept in a folder. The lock is freed
 * when its owner object is destroyed or its process is killed. A later start can ask the running
 * copy to come forward, through a descriptor that the first copy polls. ChooseLockFolder tries the
 * runtime folder, then a shared per-user name under /tmp, then a private folder under the home. It
 * rejects any place that is not a private folder owned by the user, and it explains in the problem
 * string why a place was skipped.
 */
#include "platform/desktop/TSingleInstance.h"
#include "platform/desktop/LockFolder.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using R = TSingleInstance::TResult;

class SingleInstanceTest : public ::testing::Test {
protected:
    std::string Dir() const { return dir.Path().string(); }
    TTempFolder dir;
};

// Two instances of "count" share one lock, while "count2" takes its own. Destroying the first
// instance frees "count" for the next one.
TEST_F(SingleInstanceTest, OneCopyPerNameUntilItEnds)
{
    auto first = std::make_unique<TSingleInstance>("count", Dir());
    ASSERT_EQ(first->Acquire(), R::First);
    TSingleInstance second("count", Dir());
    EXPECT_EQ(second.Acquire(), R::Running);
    TSingleInstance renamed("count2", Dir());
    EXPECT_EQ(renamed.Acquire(), R::First) << "a renamed copy is another program";
    first.reset();
    TSingleInstance third("count", Dir());
    EXPECT_EQ(third.Acquire(), R::First);
}

TEST_F(SingleInstanceTest, AKilledCopyLeavesNoStaleLock)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGKILL ends the child with no destructors run, and the exit code 1 is used only if the
        // lock was not won. WIFSIGNALED therefore proves that the child died while holding the
        // lock.
        TSingleInstance held("count", Dir());
        if (held.Acquire() == R::First)
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child held the lock when it was killed";
    TSingleInstance next("count", Dir());
    EXPECT_EQ(next.Acquire(), R::First);
}

TEST_F(SingleInstanceTest, ALaterStartAsksTheRunningCopyToComeForward)
{
    TSingleInstance first("count", Dir());
    ASSERT_EQ(first.Acquire(), R::First);
    // RaiseRequests gives a descriptor that can be polled; just after Acquire no request is
    // waiting.
    ASSERT_GT(first.RaiseRequests(), 0);
    EXPECT_FALSE(first.TakeRaiseRequests());

    TSingleInstance second("count", Dir());
    ASSERT_EQ(second.Acquire(), R::Running);
    EXPECT_TRUE(second.AskToRaise());
    pollfd p{static_cast<int>(first.RaiseRequests()), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    // TakeRaiseRequests drains the waiting requests and reports whether there were any, so the
    // second call is false.
    EXPECT_TRUE(first.TakeRaiseRequests());
    EXPECT_FALSE(first.TakeRaiseRequests());
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the channel is quiet again, with no end of file";
}

TEST_F(SingleInstanceTest, NoLockMeansRunAnyway)
{
    // A lock folder that does not exist gives Unavailable, with a problem that names the path, and
    // the program runs anyway.
    TSingleInstance missing("count", Dir() + "/no/such/folder");
    EXPECT_EQ(missing.Acquire(), R::Unavailable);
    EXPECT_NE(missing.Problem().find("no/such/folder"), std::string::npos) << missing.Problem();
    EXPECT_FALSE(missing.AskToRaise());
}

// Without a runtime folder, the fixed name in /tmp that another local user
// took first, or made unsafe, does not switch the rule off: the lock goes to
// a private folder under the user's home, every start finds it there, and a
// second copy is refused.
TEST_F(SingleInstanceTest, AForeignOrUnsafeSharedNameMovesTheLockHome)
{
    const uid_t me = ::geteuid();
    const bool root = me == 0;
    struct Row {
        const char* what;
        std::function<void(const std::string& shared, const std::string& dir)> make;
        bool sharedChosen;
    };
    const Row rows[] = {
        {"nothing there yet: made, closed to others", [](const std::string&, const std::string&) {}, true},
        {"a private folder of the user's",
         [](const std::string& shared, const std::string&) { ::mkdir(shared.c_str(), 0700); }, true},
        {"a folder open to others",
         [](const std::string& shared, const std::string&) {
             ::mkdir(shared.c_str(), 0700);
             ::chmod(shared.c_str(), 0777);
         },
         false},
        {"a file", [](const std::string& shared, const std::string&) { WriteWholeFile(shared, "x"); }, false},
        {"a link to a private folder of the user's",
         [](const std::string& shared, const std::string& dir) {
             ::mkdir((dir + "/mine").c_str(), 0700);
             ::symlink((dir + "/mine").c_str(), shared.c_str());
         },
         false},
        {"a dangling link",
         [](const std::string& shared, const std::string& dir) {
             ::symlink((dir + "/nowhere").c_str(), shared.c_str());
         },
         false},
        {"another user's private folder",
         [root](const std::string& shared, const std::string&) {
             ::mkdir(shared.c_str(), 0700);
             // Only root can change the owner. As root the folder becomes foreign and Private is
             // chosen; otherwise it stays the user's own and Shared is kept.
             if (root) {
                 EXPECT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
             }
         },
         !root},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TTempFolder place;
        const std::string dir = place.Path().string();
        TLockPlaces places;
        places.Shared = dir + "/piececount-" + std::to_string(me);
        places.Private = dir + "/home/.local/state/piececount-lock";
        places.Owner = me;
        // Each row prepares the shared name differently. Only an absent name, or a real folder of
        // the user's own with mode 0700, keeps Shared; links are refused even when they point to a
        // private folder.
        row.make(places.Shared, dir);

        std::string problem;
        const std::string chosen = ChooseLockFolder(places, problem);
        EXPECT_EQ(chosen, row.sharedChosen ? places.Shared : places.Private) << problem;
        // The problem string is empty exactly when the shared name was usable.
        EXPECT_EQ(problem.empty(), row.sharedChosen) << problem;
        struct stat st {};
        // lstat rather than stat, so that a symlink at the chosen place would be seen as a link
        // and fail the directory check.
        ASSERT_EQ(::lstat(chosen.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        // Every start of the user's finds the same place: the second copy is refused.
        std::string again;
        // Separate calls to ChooseLockFolder must settle on the same folder, or two copies could
        // each win a lock of their own.
        TSingleInstance first("count", ChooseLockFolder(places, again));
        ASSERT_EQ(first.Acquire(), R::First);
        TSingleInstance second("count", ChooseLockFolder(places, again));
        EXPECT_EQ(second.Acquire(), R::Running);
        EXPECT_TRUE(second.AskToRaise());
    }
}

// The runtime folder wins when it is private; a private home folder that is
// open to others is closed before it is used; without any place the lock is
// unavailable and says why.
TEST_F(SingleInstanceTest, ThePlacesOfTheLockInTurn)
{
    const std::string dir = Dir();
    TLockPlaces places;
    places.Owner = ::geteuid();
    places.Runtime = dir + "/run";
    places.Shared = dir + "/shared";
    places.Private = dir + "/state/lock";
    ::mkdir(places.Runtime.c_str(), 0700);
    std::string problem;
    // A private runtime folder wins over every other place.
    EXPECT_EQ(ChooseLockFolder(places, problem), places.Runtime);

    ::chmod(places.Runtime.c_str(), 0755);
    WriteWholeFile(places.Shared, "taken");
    ::mkdir((dir + "/state").c_str(), 0755);
    ::mkdir(places.Private.c_str(), 0755);
    // The runtime folder, now mode 0755, is passed over and the shared name is a file. The
    // existing private folder is taken, and the problem names the shared file.
    EXPECT_EQ(ChooseLockFolder(places, problem), places.Private);
    EXPECT_NE(problem.find(places.Shared + " is no folder"), std::string::npos) << problem;
    struct stat st {};
    ASSERT_EQ(::stat(places.Private.c_str(), &st), 0);
    // The private folder had mode 0755 and was closed to 0700 before it was used.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    places.Private = dir + "/taken-too";
    WriteWholeFile(places.Private, "x");
    // When no place is a usable folder, the result is empty and the problem names the last place
    // that was refused.
    EXPECT_EQ(ChooseLockFolder(places, problem), "");
    EXPECT_NE(problem.find("taken-too is no folder"), std::string::npos) << problem;
    places.Private.clear();
    EXPECT_EQ(ChooseLockFolder(places, problem), "");
    EXPECT_NE(problem.find("no home folder"), std::string::npos) << problem;
}
