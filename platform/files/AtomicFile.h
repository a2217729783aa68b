#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

// A failure to stage on purpose inside WriteFileAtomically, so that tests can
// see what a full disk, a failing flush or rename, or a crash leaves behind.
struct TAtomicWriteFault {
    enum class TStage { Write, Flush, Rename };
    TStage Stage = TStage::Write;
    // With TStage::Write: the bytes that reach the temporary file before the
    // write fails.
    std::size_t BytesBeforeFailure = 0;
    // Stop as a killed process would: the temporary file is left where it is.
    bool Crash = false;
    // The system's error number the failure reports (ENOSPC for a full
    // disk, EROFS for a read-only one); 0 gives EIO.
    int Error = 0;
};

// Replaces `file` with `content` so that a reader, also one after a crash or
// power loss, finds either the old file whole or the new one whole: the
// content goes to a temporary file ".<name>.<16 hex digits>.tmp" in the same
// folder, is flushed to the disk and then renamed over `file`. When `file` is
// a symbolic link, the link stays and its target is replaced. The folder must
// exist. False if the file could not be replaced; the old one is then
// untouched and the temporary file removed. Outside Windows the file is
// readable and writable by its owner alone, since it may hold a password: a
// new one gets 0600, a replaced one keeps its owner's permission bits (0600,
// or 0400 for a file made read-only) and its owner and group where allowed,
// but loses any bits of the group and the others. On failure `error`, when
// given, gets the system's error number of the step that failed.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content,
                         const TAtomicWriteFault* fault = nullptr, int* error = nullptr);

// Removes the temporary files that writes of `file` left behind when they
// were interrupted (a kill, a power loss), those last modified at least
// `minAge` ago: a younger one may belong to a write going on in another
// process. Other files are never touched.
void RemoveStaleTemporaries(const std::filesystem::path& file, std::chrono::seconds minAge);
