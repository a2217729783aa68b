#pragma once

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
};

// Replaces `file` with `content` so that a reader, also one after a crash or
// power loss, finds either the old file whole or the new one whole: the
// content goes to a temporary file in the same folder, is flushed to the disk
// and then renamed over `file`. The folder must exist. False if the file
// could not be replaced; the old one is then untouched and the temporary file
// removed. Outside Windows the new file is readable and writable by its owner
// alone (0600).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content,
                         const TAtomicWriteFault* fault = nullptr);
