#include "platform/desktop/WindowOpacity.h"

#if __has_include(<X11/Xlib.h>)
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool, ...) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An X server of the test's own (Xvfb) and a connection to it. Servers of
// other sessions on this machine may hold the low display numbers (their
// abstract sockets are shared even where /tmp is not), so a number is picked
// from a wide range, and another one where that does not answer.
class TXvfb {
public:
    TXvfb()
    {
        for (int attempt = 0; attempt < 5 && !display_; ++attempt) {
            const int number = 100 + static_cast<int>((getpid() * 7 + attempt * 131) % 800);
            Start(number);
            // The server names its display once it listens; a busy machine
            // may still take a moment before it takes the first connection.
            for (int wait = 0; wait < 100 && !display_ && pid_ > 0; ++wait) {
                display_ = XOpenDisplay((":" + std::to_string(number)).c_str());
                if (!display_)
                    usleep(20000);
            }
            if (!display_)
                Stop();
        }
    }
    ~TXvfb()
    {
        if (display_)
            XCloseDisplay(display_);
        Stop();
    }
    ::Display* Connection() const { return display_; }

private:
    void Start(int number)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string display = ":" + std::to_string(number);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "320x240x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[16] = {};
        if (read(fds[0], buf, sizeof buf - 1) <= 0)
            Stop(); // it did not start
        close(fds[0]);
    }
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    ::Display* display_ = nullptr;
};

bool HasProperty(::Display* d, Window w, Atom property)
{
    int count = 0;
    Atom* atoms = XListProperties(d, w, &count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || atoms[i] == property;
    if (atoms)
        XFree(atoms);
    return found;
}

} // namespace

// Opaque means without the opacity property: a window that was translucent
// loses it, and one that never had it is left as it is.
TEST(WindowOpacity, OpaqueRemovesThePropertyFromTheRealServer)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs Xvfb: scripts/install-deps --tests";
    TXvfb server;
    ::Display* d = server.Connection();
    ASSERT_NE(d, nullptr) << "no X server answered";
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
    EXPECT_TRUE(RemoveWindowOpacity(d, w)) << "no property yet, nothing to do";

    const Atom opacity = XInternAtom(d, "_NET_WM_WINDOW_OPACITY", False);
    const unsigned long full = 0xFFFFFFFFul;
    XChangeProperty(d, w, opacity, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&full), 1);
    XSync(d, False);
    ASSERT_TRUE(HasProperty(d, w, opacity));

    EXPECT_TRUE(RemoveWindowOpacity(d, w));
    XSync(d, False);
    EXPECT_FALSE(HasProperty(d, w, opacity));
    EXPECT_FALSE(RemoveWindowOpacity(nullptr, w));
    XDestroyWindow(d, w);
}

#endif
