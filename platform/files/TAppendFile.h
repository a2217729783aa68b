#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

// The system's write to the open file: writes at most `size` bytes and
// returns how many it wrote, or -1 with errno set.
using TSystemWrite = std::function<long(const char* data, std::size_t size)>;
// A layer between the file and the system's write. Tests put one in to see
// what a full disk or an interrupted call does; it passes on what it lets
// through to `system`.
using TWriteLayer = std::function<long(const TSystemWrite& system, const char* data, std::size_t size)>;

// A file opened to append records to it, one at a time, each whole or not at
// all. The file is opened in the constructor and closed in the destructor.
class TAppendFile {
public:
    // Opens `file` for appending, creating it when nothing is there. Only a
    // regular file is written to: a folder, a pipe, a device or a socket in
    // its place leaves the file closed, and opening never waits (a pipe
    // without a reader does not block).
    explicit TAppendFile(const std::filesystem::path& file, TWriteLayer layer = {});
    ~TAppendFile();
    TAppendFile(const TAppendFile&) = delete;
    TAppendFile& operator=(const TAppendFile&) = delete;

    bool IsOpen() const { return handle_ != Closed; }

    // Appends `record` at the end of the file. True when all of it was
    // written. When the write stops short (a full disk, a size limit) the
    // part that was written is cut off again, so that the file ends where it
    // ended before and the next record does not run into a broken one.
    bool Append(std::string_view record);

    // Forces what was appended so far out of the system's caches onto the
    // disk; false if the file is not open or the disk did not take it.
    bool Sync();

    // Closes the file; false if it was not open or the system reports that
    // not everything reached it.
    bool Close();

    // The system's side, one implementation per system: a file descriptor
    // or a handle, Closed when there is none.
    static constexpr std::intptr_t Closed = -1;
    static std::intptr_t OpenRegularForAppending(const std::filesystem::path& file);
    static long SystemWrite(std::intptr_t handle, const char* data, std::size_t size);
    static void CutBack(std::intptr_t handle, std::size_t bytes); // the file's last bytes
    static bool SyncFile(std::intptr_t handle);
    static bool CloseFile(std::intptr_t handle);

private:
    std::intptr_t handle_ = Closed;
    TWriteLayer layer_;
};
