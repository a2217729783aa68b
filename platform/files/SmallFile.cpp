/*
 * Reads a user's file without waiting on, or reading too much of, whatever stands at its name.
 * Kind checks the path with a status call first, so a folder, pipe or device is never opened.
 * ReadOpenFile then opens the file and reads it in 16384-byte pieces, counting the bytes against
 * the limit. ReadSmallFile gathers the pieces into one string and empties it on any failure, while
 * ReadFileInPieces passes them on with no limit.
 */
#include "platform/files/SmallFile.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t PieceSize = 16384;

#ifdef _WIN32

// Hands the file's bytes to `take`, at most maxSize of them.
TSmallFileStatus ReadOpenFile(const std::filesystem::path& file, std::uintmax_t maxSize,
                              const std::function<void(std::string_view)>& take, int& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = EACCES;
        return TSmallFileStatus::Unreadable;
    }
    std::uintmax_t total = 0;
    char buffer[PieceSize];
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto n = static_cast<std::size_t>(in.gcount());
        total += n;
        // The total is checked before the piece is passed on, so the piece that crosses the limit
        // is never handed over.
        if (total > maxSize)
            return TSmallFileStatus::TooLarge;
        if (n > 0)
            take(std::string_view(buffer, n));
    }
    // The loop also ends at the end of the file, which sets failbit; only badbit marks a read
    // error.
    if (in.bad()) {
        error = EIO;
        return TSmallFileStatus::Unreadable;
    }
    return TSmallFileStatus::Ok;
}

#else

// Closes the descriptor when it goes.
class TFd {
public:
    explicit TFd(int fd)
        : fd_(fd)
    {
    }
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

TSmallFileStatus ReadOpenFile(const std::filesystem::path& file, std::uintmax_t maxSize,
                              const std::function<void(std::string_view)>& take, int& error)
{
    // O_NONBLOCK: should a pipe be put in the file's place after the check
    // above, opening it does not wait for a writer; fstat then refuses it.
    const TFd fd(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        error = errno;
        // A file removed after Kind looked gives Missing here.
        return errno == ENOENT ? TSmallFileStatus::Missing : TSmallFileStatus::Unreadable;
    }
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0) {
        error = errno;
        return TSmallFileStatus::Unreadable;
    }
    // Checked again on the open descriptor, because another file may have taken the name after
    // Kind looked.
    if (!S_ISREG(info.st_mode))
        return TSmallFileStatus::NotRegular;
    // A size already over the limit ends the call before any byte is read; e.g. with maxSize 100,
    // a 101-byte file gives TooLarge at once.
    if (static_cast<std::uintmax_t>(info.st_size) > maxSize)
        return TSmallFileStatus::TooLarge;

    std::uintmax_t total = 0;
    char buffer[PieceSize];
    for (;;) {
        const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return TSmallFileStatus::Unreadable;
        }
        if (n == 0)
            break;
        total += static_cast<std::uintmax_t>(n);
        // A file that grew after fstat is caught here, as soon as the running total passes
        // maxSize.
        if (total > maxSize)
            return TSmallFileStatus::TooLarge;
        take(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    return TSmallFileStatus::Ok;
}

#endif

// What stands at `file` before it is opened: Missing, NotRegular,
// Unreadable, or Ok for a regular file.
TSmallFileStatus Kind(const std::filesystem::path& file, int& error)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return TSmallFileStatus::Missing;
    if (ec) {
        error = ec.value();
        return TSmallFileStatus::Unreadable;
    }
    if (!std::filesystem::is_regular_file(status))
        return TSmallFileStatus::NotRegular;
    return TSmallFileStatus::Ok;
}

} // namespace

TSmallFileRead ReadSmallFile(const std::filesystem::path& file, std::uintmax_t maxSize)
{
    TSmallFileRead read;
    read.Status = Kind(file, read.Error);
    if (read.Status != TSmallFileStatus::Ok)
        return read;
    read.Status = ReadOpenFile(
        file, maxSize, [&read](std::string_view piece) { read.Content.append(piece); }, read.Error);
    // A failed read may already have gathered part of the file; clearing it keeps Content empty
    // unless the status is Ok.
    if (read.Status != TSmallFileStatus::Ok)
        read.Content.clear();
    return read;
}

TSmallFileStatus ReadFileInPieces(const std::filesystem::path& file, const std::function<void(std::string_view)>& take,
                                  int* error)
{
    int ignored = 0;
    int& e = error != nullptr ? *error : ignored;
    const TSmallFileStatus kind = Kind(file, e);
    if (kind != TSmallFileStatus::Ok)
        return kind;
    // With UINTMAX_MAX as the limit, no file can count as too large.
    return ReadOpenFile(file, UINTMAX_MAX, take, e);
}

std::string_view WithoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    // Only a mark at the very start is removed; for text shorter than three bytes, substr yields
    // fewer bytes and the comparison simply fails.
    if (text.substr(0, mark.size()) == mark)
        text.remove_prefix(mark.size());
    return text;
}
