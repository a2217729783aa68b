#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using TStage = TAtomicWriteFault::TStage;

bool FailsAt(const TAtomicWriteFault* fault, TStage stage)
{
    return fault != nullptr && fault->Stage == stage;
}

constexpr std::size_t HexDigits = 16;

// A name beside `file` that no other writer picks: ".<name>.<random>.tmp".
std::filesystem::path TemporaryNameFor(const std::filesystem::path& file)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
    return file.parent_path() / ("." + file.filename().string() + suffix);
}

// Whether `name` is one that TemporaryNameFor gives for a file named `of`.
bool IsTemporaryNameOf(const std::string& name, const std::string& of)
{
    const std::string prefix = "." + of + ".";
    const std::string suffix = ".tmp";
    if (name.size() != prefix.size() + HexDigits + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                       name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The file that writing `file` changes: `file` itself, or the end of the
// chain of symbolic links that starts there (also when that end does not
// exist yet). Empty for a chain that loops or cannot be read.
std::filesystem::path FinalTarget(const std::filesystem::path& file)
{
    std::filesystem::path target = file;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)))
            return target;
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec)
            return {};
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return {};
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

// Creates the temporary file: the owner's alone, with the owner's bits of
// `file` if it exists.
std::FILE* CreateTemporary(const std::filesystem::path& temp, const std::filesystem::path& file)
{
#ifdef _WIN32
    (void)file;
    return _wfopen(temp.c_str(), L"wb");
#else
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat old {};
    if (stat(file.c_str(), &old) == 0) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only the superuser may give a file away; it stays ours.
        }
        fchmod(fd, old.st_mode & S_IRWXU);
    }
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr)
        close(fd);
    return f;
#endif
}

bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
#ifdef _WIN32
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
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

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content, const TAtomicWriteFault* fault,
                         int* error)
{
    int ignored = 0;
    int& e = error != nullptr ? *error : ignored;
    // The error number of a failed step; an injected fault's own.
    auto failed = [&e, fault](bool injected) {
        e = injected ? (fault->Error != 0 ? fault->Error : EIO) : (errno != 0 ? errno : EIO);
        return false;
    };
    const std::filesystem::path target = FinalTarget(file);
    if (target.empty()) {
        e = ELOOP;
        return false;
    }
    const std::filesystem::path temp = TemporaryNameFor(target);
    errno = 0;
    std::FILE* f = CreateTemporary(temp, target);
    if (f == nullptr)
        return failed(false);

    bool ok = WriteAll(f, content, fault) || failed(FailsAt(fault, TStage::Write));
    ok = ok && (FailsAt(fault, TStage::Flush) ? failed(true) : SyncToDisk(f) || failed(false));
    if (std::fclose(f) != 0 && ok)
        ok = failed(false);
    ok = ok && (FailsAt(fault, TStage::Rename) ? failed(true) : ReplaceFile(temp, target) || failed(false));
    if (!ok && !(fault != nullptr && fault->Crash)) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
    }
    return ok;
}

void RemoveStaleTemporaries(const std::filesystem::path& file, std::chrono::seconds minAge)
{
    const std::filesystem::path target = FinalTarget(file);
    if (target.empty())
        return;
    const std::string name = target.filename().string();
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryEc;
        std::string entryName;
        try {
            entryName = it->path().filename().string();
        } catch (const std::exception&) {
            continue; // a name of the system's that this code page cannot show is none of ours
        }
        if (!IsTemporaryNameOf(entryName, name) || !it->is_regular_file(entryEc) || it->is_symlink(entryEc))
            continue;
        const auto modified = std::filesystem::last_write_time(it->path(), entryEc);
        if (!entryEc && now - modified >= minAge)
            std::filesystem::remove(it->path(), entryEc);
    }
}
