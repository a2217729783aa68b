#include "platform/desktop/Shell.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The full path of a program: as given when it holds a slash, otherwise the
// first executable of that name along PATH. Empty when there is none.
std::string FindProgram(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return name;
    const char* env = std::getenv("PATH");
    const std::string path = (env && *env) ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string dir = end > start ? path.substr(start, end - start) : std::string(".");
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Starts a program with these arguments, detached: an intermediate child
// starts the program and ends at once, so the program is adopted by init and
// never stays behind as a zombie of ours. No command shell is involved. All
// memory is prepared before fork(); the children call only async-signal-safe
// functions.
void SpawnDetached(const std::vector<std::string>& args)
{
    if (args.empty())
        return;
    const std::string program = FindProgram(args[0]);
    if (program.empty())
        return;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            setsid();
            sigset_t none;
            sigemptyset(&none);
            pthread_sigmask(SIG_SETMASK, &none, nullptr);
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            sigaction(SIGPIPE, &dfl, nullptr);
            const int devnull = open("/dev/null", O_RDONLY);
            if (devnull > 0) {
                dup2(devnull, 0);
                close(devnull);
            }
#ifdef __linux__
            // Handles of ours (a serial port, the protocol file) stay ours.
            close_range(3, ~0U, 0);
#endif
            execve(program.c_str(), argv.data(), environ);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

std::vector<std::string> DefaultOpener()
{
#ifdef __APPLE__
    return {"open"};
#else
    return {"xdg-open"};
#endif
}

} // namespace

TSystemShell::TSystemShell()
    : opener_(DefaultOpener())
{
}

TSystemShell::TSystemShell(std::vector<std::string> opener)
    : opener_(std::move(opener))
{
}

void TSystemShell::OpenInTextEditor(const std::string& path)
{
    if (path.empty())
        return;
    std::vector<std::string> args = opener_;
#ifdef __APPLE__
    if (args == DefaultOpener())
        args.push_back("-t"); // the default text editor, whatever the file's type
#endif
    // A relative name that begins with "-" would be read as an option.
    args.push_back(path[0] == '-' ? "./" + path : path);
    SpawnDetached(args);
}

void TSystemShell::OpenAddress(const std::string& address)
{
    if (address.empty())
        return;
    std::vector<std::string> args = opener_;
    args.push_back(AddressWithScheme(address));
    SpawnDetached(args);
}
