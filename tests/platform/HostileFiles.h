#pragma once

#ifndef _WIN32

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What waits in a pipe held open by its peer: values a reader of the pipe
// would take in.
constexpr char PipeData[] = "Left=1\nCOM1=/dev/null\n";

// Things a test puts where a program expects an ordinary file.
enum class THostile {
    Fifo,          // a named pipe that nobody opens
    FifoWithPeer,  // a named pipe held open at its other end, with data waiting
    LinkToDevZero, // a symbolic link to /dev/zero: endless zero bytes
    Folder,        // a folder
    LinkToItself,  // a symbolic link that points at itself
};

inline const char* Name(THostile h)
{
    switch (h) {
    case THostile::Fifo:
        return "fifo";
    case THostile::FifoWithPeer:
        return "fifo with a peer";
    case THostile::LinkToDevZero:
        return "link to /dev/zero";
    case THostile::Folder:
        return "folder";
    case THostile::LinkToItself:
        return "link to itself";
    }
    return "?";
}

constexpr THostile AllHostile[] = {THostile::Fifo, THostile::FifoWithPeer, THostile::LinkToDevZero, THostile::Folder,
                                   THostile::LinkToItself};

// Puts `kind` at `path` for the life of the object; a pipe's peer end is held
// open (read and write, so that neither side waits) until then.
class THostileFile {
public:
    THostileFile(const std::filesystem::path& path, THostile kind)
        : path_(path)
    {
        switch (kind) {
        case THostile::Fifo:
            mkfifo(path.c_str(), 0600);
            break;
        case THostile::FifoWithPeer:
            mkfifo(path.c_str(), 0600);
            peer_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (peer_ >= 0 && write(peer_, PipeData, sizeof PipeData - 1) < 0) {
                // The test sees what the reader made of an empty pipe.
            }
            break;
        case THostile::LinkToDevZero:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case THostile::Folder:
            std::filesystem::create_directory(path);
            break;
        case THostile::LinkToItself:
            std::filesystem::create_symlink(path.filename(), path);
            break;
        }
    }
    ~THostileFile()
    {
        if (peer_ >= 0)
            close(peer_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    THostileFile(const THostileFile&) = delete;
    THostileFile& operator=(const THostileFile&) = delete;

    // The bytes waiting in the pipe (only for FifoWithPeer): what nobody read
    // and what a writer put there.
    std::string Pending() const
    {
        std::string data;
        char buffer[256];
        ssize_t n;
        while (peer_ >= 0 && (n = read(peer_, buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<std::size_t>(n));
        return data;
    }

private:
    std::filesystem::path path_;
    int peer_ = -1;
};

#endif
