#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

// The system call that writes to an open file (write(2), or _write on
// Windows): the bytes written, or -1 with errno set. Tests put a fake in its
// place to see what a full disk does.
using TWriteCall = std::function<long(int fd, const char* data, std::size_t size)>;

// A file opened to append records to it, one at a time, each whole or not at
// all. The file is opened in the constructor and closed in the destructor.
class TAppendFile {
public:
    // Opens `file` for appending, creating it when nothing is there. Only a
    // regular file is written to: a folder, a pipe, a device or a socket in
    // its place leaves the file closed, and opening never waits (a pipe
    // without a reader does not block).
    explicit TAppendFile(const std::filesystem::path& file, TWriteCall write = {});
    ~TAppendFile();
    TAppendFile(const TAppendFile&) = delete;
    TAppendFile& operator=(const TAppendFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // Appends `record` at the end of the file. True when all of it was
    // written. When the write stops short (a full disk, a size limit) the
    // part that was written is cut off again, so that the file ends where it
    // ended before and the next record does not run into a broken one.
    bool Append(std::string_view record);

    // Closes the file; false if it was not open or the system reports that
    // not everything reached it.
    bool Close();

private:
    int fd_ = -1;
    TWriteCall write_;
};
