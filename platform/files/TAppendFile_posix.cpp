#include "platform/files/TAppendFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::intptr_t TAppendFile::OpenRegularForAppending(const std::filesystem::path& file)
{
    // O_NONBLOCK: opening a pipe without a reader fails at once instead of
    // waiting for one; fstat then turns away whatever is not a regular file
    // before a byte is written.
    const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return Closed;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Closed;
    }
    return fd;
}

long TAppendFile::SystemWrite(std::intptr_t handle, const char* data, std::size_t size)
{
    return static_cast<long>(write(static_cast<int>(handle), data, size));
}

void TAppendFile::CutBack(std::intptr_t handle, std::size_t bytes)
{
    const int fd = static_cast<int>(handle);
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end < static_cast<off_t>(bytes))
        return;
    while (ftruncate(fd, end - static_cast<off_t>(bytes)) != 0 && errno == EINTR) {
    }
}

bool TAppendFile::SyncFile(std::intptr_t handle)
{
    return fsync(static_cast<int>(handle)) == 0;
}

bool TAppendFile::CloseFile(std::intptr_t handle)
{
    return close(static_cast<int>(handle)) == 0;
}
