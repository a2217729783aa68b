/*
 * Wraps a descriptor opened in append mode through a few per-system helpers. Append loops over
 * short writes and, when it cannot finish, cuts the file back to its length before the record; the
 * destructor goes through Close.
 */
#include "platform/AppendFile.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

int OpenForAppending(const std::filesystem::path& file)
{
    const int fd = _wopen(file.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return -1;
    struct _stat64 info {};
    if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        return -1;
    }
    return fd;
}

long SystemWrite(int fd, const char* data, std::size_t size)
{
    // _write takes an unsigned count and returns an int, so each call asks for at most 1 GiB;
    // Append's loop writes the rest.
    const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    return _write(fd, data, chunk);
}

long long EndOfFile(int fd)
{
    return _lseeki64(fd, 0, SEEK_END);
}

void CutBack(int fd, long long length)
{
    _chsize_s(fd, length);
}

int CloseFile(int fd)
{
    return _close(fd);
}

#else

int OpenForAppending(const std::filesystem::path& file)
{
    // O_NONBLOCK: opening a pipe without a reader fails at once instead of
    // waiting for one; fstat then turns away whatever is not a regular file
    // before a byte is written.
    const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

long SystemWrite(int fd, const char* data, std::size_t size)
{
    return static_cast<long>(write(fd, data, size));
}

long long EndOfFile(int fd)
{
    return static_cast<long long>(lseek(fd, 0, SEEK_END));
}

void CutBack(int fd, long long length)
{
    // Retried while a signal interrupts it; any other failure leaves the partial record in place.
    while (ftruncate(fd, static_cast<off_t>(length)) != 0 && errno == EINTR) {
    }
}

int CloseFile(int fd)
{
    return close(fd);
}

#endif

} // namespace

TAppendFile::TAppendFile(const std::filesystem::path& file, TWriteCall write)
    : fd_(OpenForAppending(file)), write_(std::move(write))
{
}

TAppendFile::~TAppendFile()
{
    Close();
}

bool TAppendFile::Append(std::string_view record)
{
    if (fd_ < 0)
        return false;
    std::size_t done = 0;
    while (done < record.size()) {
        const std::size_t rest = record.size() - done;
        const long n = write_ ? write_(fd_, record.data() + done, rest) : SystemWrite(fd_, record.data() + done, rest);
        // A write interrupted by a signal before it wrote anything is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // No progress, an error, or a count larger than asked for ends the loop, leaving the
        // record unfinished.
        if (n <= 0 || static_cast<std::size_t>(n) > rest)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (done == record.size())
        return true;
    if (done > 0) {
        // Every write went to the end of the file, so the record's part is
        // the file's last `done` bytes.
        const long long end = EndOfFile(fd_);
        // A failed lseek returns -1 and fails this test, so nothing is cut. Example: 100 of 150
        // bytes written and the file ending at 1,100 means it is cut back to 1,000.
        if (end >= static_cast<long long>(done))
            CutBack(fd_, end - static_cast<long long>(done));
    }
    return false;
}

bool TAppendFile::Close()
{
    if (fd_ < 0)
        return false;
    const int fd = fd_;
    // Cleared before closing, so the destructor after an explicit Close does not close the
    // descriptor twice.
    fd_ = -1;
    return CloseFile(fd) == 0;
}
