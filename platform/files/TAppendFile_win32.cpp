/*
 * Windows side of the append file. The handle is a file HANDLE kept as an integer, opened for
 * writing and placed at the end of the file. It is written in pieces of at most 0x40000000 bytes,
 * and it is cut back by moving the pointer and setting the end of the file there. A failed write
 * is turned into an errno value, so the caller reads it as it would on POSIX.
 */
#include "platform/files/TAppendFile.h"

#include <cerrno>

#include <windows.h>

namespace {

HANDLE ToHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

std::intptr_t TAppendFile::OpenRegularForAppending(const std::filesystem::path& file)
{
    // Opening a folder fails without FILE_FLAG_BACKUP_SEMANTICS; pipes and
    // devices are turned away by their type.
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Closed;
    LARGE_INTEGER zero{};
    // With no append mode, the pointer is placed at the end once, here. GetFileType turns away
    // pipes and character devices before anything is written.
    if (GetFileType(h) != FILE_TYPE_DISK || !SetFilePointerEx(h, zero, nullptr, FILE_END)) {
        ::CloseHandle(h);
        return Closed;
    }
    return reinterpret_cast<std::intptr_t>(h);
}

long TAppendFile::SystemWrite(std::intptr_t handle, const char* data, std::size_t size)
{
    // WriteFile takes a DWORD count. Capping the size at 0x40000000 keeps the result within a
    // long, and a larger size comes back as a short count.
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(ToHandle(handle), data, chunk, &written, nullptr)) {
        // A full disk reads as ENOSPC; any other failure reads as EIO.
        errno = GetLastError() == ERROR_DISK_FULL || GetLastError() == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
        return -1;
    }
    return static_cast<long>(written);
}

void TAppendFile::CutBack(std::intptr_t handle, std::size_t bytes)
{
    const HANDLE h = ToHandle(handle);
    LARGE_INTEGER zero{};
    LARGE_INTEGER end{};
    // A file shorter than `bytes` is left as it is.
    if (!SetFilePointerEx(h, zero, &end, FILE_END) || end.QuadPart < static_cast<LONGLONG>(bytes))
        return;
    LARGE_INTEGER cut{};
    cut.QuadPart = end.QuadPart - static_cast<LONGLONG>(bytes);
    // SetEndOfFile cuts the file at the pointer just placed, and the pointer stays at the new end
    // for the next write.
    if (SetFilePointerEx(h, cut, nullptr, FILE_BEGIN))
        SetEndOfFile(h);
}

bool TAppendFile::SyncFile(std::intptr_t handle)
{
    return FlushFileBuffers(ToHandle(handle)) != 0;
}

bool TAppendFile::CloseFile(std::intptr_t handle)
{
    return ::CloseHandle(ToHandle(handle)) != 0;
}
