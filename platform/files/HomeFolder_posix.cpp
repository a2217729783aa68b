#include "platform/files/HomeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr std::size_t kFirstBuffer = 16384;
constexpr std::size_t kMostBuffer = 1048576;

// The user's folder in the user database, or "" (getpwuid_r: other threads
// may ask the database at the same time).
std::string AccountHomeFolder()
{
    std::vector<char> buffer(kFirstBuffer);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int err = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (err == ERANGE && buffer.size() < kMostBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (err != 0 || found == nullptr || found->pw_dir == nullptr)
            return {};
        return found->pw_dir;
    }
}

} // namespace

const char* UserHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return home;
    // Read once: the account's folder does not move while the program runs.
    static const std::string account = AccountHomeFolder();
    return account.empty() ? nullptr : account.c_str();
}
