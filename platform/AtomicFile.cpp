#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using TStage = TAtomicWriteFault::TStage;

bool FailsAt(const TAtomicWriteFault* fault, TStage stage)
{
    return fault != nullptr && fault->Stage == stage;
}

// A name beside `file` that no other writer picks: ".<name>.<random>.tmp".
std::filesystem::path TemporaryNameFor(const std::filesystem::path& file)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
    return file.parent_path() / ("." + file.filename().string() + suffix);
}

// Forces what was written to `f` out of the caches onto the disk.
bool SyncToDisk(std::FILE* f)
{
    if (std::fflush(f) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
#ifdef _WIN32
    return MoveFileExA(from.string().c_str(), to.string().c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return false;
    // Make the rename itself durable; the file is in place either way.
    const std::string folder = to.parent_path().empty() ? "." : to.parent_path().string();
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
#endif
}

// Writes everything to the temporary file, or stops where the fault says.
bool WriteAll(std::FILE* f, std::string_view content, const TAtomicWriteFault* fault)
{
    if (FailsAt(fault, TStage::Write)) {
        const std::size_t part = std::min(fault->BytesBeforeFailure, content.size());
        std::fwrite(content.data(), 1, part, f);
        std::fflush(f);
        return false;
    }
    return std::fwrite(content.data(), 1, content.size(), f) == content.size();
}

} // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content,
                         const TAtomicWriteFault* fault)
{
    const std::filesystem::path temp = TemporaryNameFor(file);
#ifdef _WIN32
    std::FILE* f = std::fopen(temp.string().c_str(), "wb");
#else
    // Readable and writable by the owner alone: a file may hold a password.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    std::FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (f == nullptr && fd >= 0)
        close(fd);
#endif
    if (f == nullptr)
        return false;

    bool ok = WriteAll(f, content, fault);
    ok = ok && !FailsAt(fault, TStage::Flush) && SyncToDisk(f);
    ok = (std::fclose(f) == 0) && ok;
    ok = ok && !FailsAt(fault, TStage::Rename) && ReplaceFile(temp, file);
    if (!ok && !(fault != nullptr && fault->Crash)) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
    }
    return ok;
}
