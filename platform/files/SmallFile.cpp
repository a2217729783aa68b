#include "platform/files/SmallFile.h"

#include <system_error>

#ifdef _WIN32
#include <fstream>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

TSmallFileRead ReadOpenFile(const std::filesystem::path& file, std::uintmax_t maxSize)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {TSmallFileStatus::Unreadable, {}};
    std::string content;
    char buffer[16384];
    while (in) {
        in.read(buffer, sizeof buffer);
        content.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (content.size() > maxSize)
            return {TSmallFileStatus::TooLarge, {}};
    }
    if (in.bad())
        return {TSmallFileStatus::Unreadable, {}};
    return {TSmallFileStatus::Ok, std::move(content)};
}

#else

// Closes the descriptor when it goes.
class TFd {
public:
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

TSmallFileRead ReadOpenFile(const std::filesystem::path& file, std::uintmax_t maxSize)
{
    // O_NONBLOCK: should a pipe be put in the file's place after the check
    // above, opening it does not wait for a writer; fstat then refuses it.
    const TFd fd(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0)
        return {errno == ENOENT ? TSmallFileStatus::Missing : TSmallFileStatus::Unreadable, {}};
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0)
        return {TSmallFileStatus::Unreadable, {}};
    if (!S_ISREG(info.st_mode))
        return {TSmallFileStatus::NotRegular, {}};
    if (static_cast<std::uintmax_t>(info.st_size) > maxSize)
        return {TSmallFileStatus::TooLarge, {}};

    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {TSmallFileStatus::Unreadable, {}};
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() > maxSize)
            return {TSmallFileStatus::TooLarge, {}};
    }
    return {TSmallFileStatus::Ok, std::move(content)};
}

#endif

} // namespace

TSmallFileRead ReadSmallFile(const std::filesystem::path& file, std::uintmax_t maxSize)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return {TSmallFileStatus::Missing, {}};
    if (ec)
        return {TSmallFileStatus::Unreadable, {}};
    if (!std::filesystem::is_regular_file(status))
        return {TSmallFileStatus::NotRegular, {}};
    return ReadOpenFile(file, maxSize);
}

std::string_view WithoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (text.substr(0, mark.size()) == mark)
        text.remove_prefix(mark.size());
    return text;
}
