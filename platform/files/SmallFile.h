#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// How reading a small file of the user's ended.
enum class TSmallFileStatus {
    Ok,
    Missing,    // nothing of that name
    NotRegular, // a folder, a pipe, a device, a socket: never opened or read
    TooLarge,   // more bytes than allowed; nothing is kept
    Unreadable, // it could not be opened or read
};

struct TSmallFileRead {
    TSmallFileStatus Status = TSmallFileStatus::Missing;
    std::string Content; // the whole file when Ok, else empty
    int Error = 0;       // with Unreadable: the system's error number
};

// Reads a whole regular file of at most maxSize bytes. Whatever stands in the
// file's place, the call neither waits nor reads more than maxSize + 1 bytes:
// a name that leads (also through links) to anything but a regular file is
// not even opened, and a file that grows past the limit while it is read
// counts as too large.
TSmallFileRead ReadSmallFile(const std::filesystem::path& file, std::uintmax_t maxSize);

// Reads a whole regular file of any size with the same care, handing its
// bytes to `take` piece by piece, in order, without keeping them. Gives Ok,
// Missing, NotRegular or Unreadable (with `error` set; `take` may have seen
// a part of the file by then); never TooLarge.
TSmallFileStatus ReadFileInPieces(const std::filesystem::path& file, const std::function<void(std::string_view)>& take,
                                  int* error = nullptr);

// The text without the UTF-8 byte-order mark (EF BB BF) that some editors put
// at the start of a file.
std::string_view WithoutByteOrderMark(std::string_view text);
