#include "platform/files/ExecutablePath.h"

#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace {

TEST(ExecutablePath, IsTheRunningProgramsFile)
{
    const std::filesystem::path exe = ExecutablePath();
    ASSERT_TRUE(exe.is_absolute());
    EXPECT_TRUE(std::filesystem::is_regular_file(exe));
    EXPECT_EQ(exe.stem().string().rfind("tests_", 0), 0u) << exe; // this test program
}

#ifndef _WIN32
// Run by the test below in a copy of this program: writes what the copy finds
// as its own path to the file that PIECECOUNT_EXE_PATH_OUT names.
TEST(ExecutablePath, DISABLED_ReportForParent)
{
    const char* out = std::getenv("PIECECOUNT_EXE_PATH_OUT");
    ASSERT_NE(out, nullptr);
    WriteWholeFile(out, ExecutablePath().native());
}

// A program in a folder whose name is not UTF-8 finds its own path, byte for
// byte.
TEST(ExecutablePath, KeepsBytesThatAreNotUtf8)
{
    TTempFolder temp;
    const std::filesystem::path folder = temp.Path() / "Z\xe4hler \xff";
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / "co\xffunt";
    std::error_code ec;
    std::filesystem::create_hard_link(ExecutablePath(), copy, ec);
    if (ec) {
        ASSERT_TRUE(std::filesystem::copy_file(ExecutablePath(), copy));
    }
    const std::filesystem::path out = temp.Path() / "out";

    std::vector<std::string> args = {copy.native(), "--gtest_filter=ExecutablePath.DISABLED_ReportForParent",
                                     "--gtest_also_run_disabled_tests"};
    std::vector<std::string> env = {"PIECECOUNT_EXE_PATH_OUT=" + out.native()};
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, copy.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadWholeFile(out), copy.native());
}
#endif

} // namespace
