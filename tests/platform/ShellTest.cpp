/*
 * Checks how files and web addresses are handed to the desktop's opener programs. Pure helpers add
 * a missing web scheme and quote one Windows command-line argument. A fake shell, installed
 * through SetShell, records the calls in order. On POSIX, TSystemShell is run with a small sh
 * script as its opener, which writes its argument into a FIFO. Reading the FIFO both waits for the
 * opener and shows exactly which bytes it received.
 */
#include "tests/fakes/FakeShell.h"
#include "platform/desktop/Shell.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

TEST(Shell, AddressesGetAWebSchemeOnlyWhenTheyHaveNone)
{
    // A scheme is detected without regard to case ("HTTPS", "MailTo"). "example.com:8080" is a
    // host and port, not a scheme, so it still gets https. An empty input stays empty.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"www.example.com/", "https://www.example.com/"},
        {"example.com:8080/x", "https://example.com:8080/x"},
        {"http://example.com/", "http://example.com/"},
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"MailTo:someone@example.com", "MailTo:someone@example.com"},
        {"-x", "https://-x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressWithScheme(c.in), c.out) << c.in;
}

TEST(Shell, WindowsArgumentsAreQuotedAsOne)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"(C:\Program Files\PieceCount\piececount.txt)", R"("C:\Program Files\PieceCount\piececount.txt")"},
        {"plain", R"("plain")"},
        {R"(a"b)", R"("a\"b")"},
        {R"(a\"b)", R"("a\\\"b")"},
        {R"(C:\dir\)", R"("C:\dir\\")"},
        {"", R"("")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteWindowsArgument(c.in), c.out) << c.in;
}

TEST(Shell, AFakeRecordsTheCallsInOrder)
{
    FakeShell fake;
    SetShell(&fake);
    Shell().OpenInTextEditor("/opt/pc/piececount.txt");
    Shell().OpenAddress("mailto:a@b");
    SetShell(nullptr);
    const std::vector<FakeShell::Call> expected = {
        {FakeShell::Kind::TextEditor, "/opt/pc/piececount.txt"},
        {FakeShell::Kind::Address, "mailto:a@b"},
    };
    EXPECT_EQ(fake.calls, expected);
    // After nullptr is passed, Shell() must give the default back, not the fake that is about to
    // go out of scope.
    EXPECT_NE(&Shell(), static_cast<IShell*>(&fake));
}

#ifndef _WIN32

// The opener is a tiny program that writes the argument it got into a FIFO;
// reading the FIFO waits exactly until it has run.
class SystemShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp creates a uniquely named folder with access for the owner only, and the FIFO is
        // created inside it.
        char tmpl[] = "/tmp/pc_shell_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fifo_ = dir_ + "/fifo";
        ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    }
    void TearDown() override
    {
        unlink(fifo_.c_str());
        rmdir(dir_.c_str());
    }

    // With sh -c, the fifo_ path becomes $0 and the argument TSystemShell appends becomes $1.
    // printf '%s' writes it with no newline, so the test can compare it byte for byte.
    TSystemShell MakeShell() const { return TSystemShell({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", fifo_}); }

    // What the opener received; empty when it did not run within 20 s.
    std::string Received() const
    {
        // O_NONBLOCK lets the read end open at once, even before the opener has opened the write
        // end.
        const int fd = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
        std::string got;
        if (fd < 0)
            return got;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // Stops on the 20 s timeout, on end of file, or on any read error except EAGAIN, which
            // only means nothing has been written yet.
            if (poll(&p, 1, 20000) <= 0)
                break;
            char buf[512];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EAGAIN)
                break;
        }
        close(fd);
        return got;
    }

    std::string dir_;
    std::string fifo_;
};

TEST_F(SystemShellTest, PathReachesTheOpenerAsOneUntouchedArgument)
{
    // The shell metacharacters in the path must reach the opener unexpanded; if $(touch pwned) had
    // been run, a "pwned" file would appear in the folder or in the working directory.
    const std::string path = dir_ + "/my protocol $(touch pwned) 'it\"s'; ls.txt";
    MakeShell().OpenInTextEditor(path);
    EXPECT_EQ(Received(), path);
    EXPECT_NE(access((dir_ + "/pwned").c_str(), F_OK), 0);
    EXPECT_NE(access("pwned", F_OK), 0);
}

TEST_F(SystemShellTest, NameThatLooksLikeAnOptionStaysAFile)
{
    MakeShell().OpenInTextEditor("-rf name.txt");
    // A leading "./" keeps a name that starts with '-' from being read as an option.
    EXPECT_EQ(Received(), "./-rf name.txt");
}

TEST_F(SystemShellTest, BareWebAddressGetsHttps)
{
    MakeShell().OpenAddress("www.example.com/");
    EXPECT_EQ(Received(), "https://www.example.com/");
}

TEST_F(SystemShellTest, LeavesNoChildBehind)
{
    MakeShell().OpenAddress("mailto:someone@example.com");
    EXPECT_EQ(Received(), "mailto:someone@example.com");
    int status = 0;
    // ECHILD means no child is left, either running or unreaped, once the opener has finished.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(TSystemShell, MissingOpenerIsSilent)
{
    // A program that cannot be started must not throw, and must leave nothing to reap.
    TSystemShell shell({"no-such-opener-program-here"});
    shell.OpenInTextEditor("/tmp/x.txt");
    shell.OpenAddress("example.com");
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
}

#endif

} // namespace
