/*
 * Appends whole records to a file. Append keeps writing until every byte is out, passing each
 * write through the optional layer. On a short write it hands the count already written to
 * CutBack. Close sets the handle to Closed before it calls CloseFile.
 */
#include "platform/files/TAppendFile.h"

#include <cerrno>

TAppendFile::TAppendFile(const std::filesystem::path& file, TWriteLayer layer)
    : handle_(OpenRegularForAppending(file))
    , layer_(std::move(layer))
{
}

TAppendFile::~TAppendFile()
{
    Close();
}

bool TAppendFile::Append(std::string_view record)
{
    if (!IsOpen())
        return false;
    const TSystemWrite system = [this](const char* data, std::size_t size) { return SystemWrite(handle_, data, size); };
    std::size_t done = 0;
    while (done < record.size()) {
        const std::size_t rest = record.size() - done;
        // Cleared so that an EINTR left over from an earlier call is not taken for this write's.
        errno = 0;
        const long n = layer_ ? layer_(system, record.data() + done, rest) : system(record.data() + done, rest);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero count, or one larger than what was asked, ends the loop, since retrying it would
        // make no progress.
        if (n <= 0 || static_cast<std::size_t>(n) > rest)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (done == record.size())
        return true;
    // Every write went to the end of the file, so the record's part is the
    // file's last `done` bytes.
    if (done > 0)
        CutBack(handle_, done);
    return false;
}

bool TAppendFile::Sync()
{
    return IsOpen() && SyncFile(handle_);
}

bool TAppendFile::Close()
{
    if (!IsOpen())
        return false;
    const std::intptr_t handle = handle_;
    handle_ = Closed;
    return CloseFile(handle);
}
