/*
 * Picks the protocol file's path by trying the place beside the executable first and the user's
 * data folder second, with CanWrite as the default test.
 */
#include "app/mainwindow/TProtocolLocation.h"

#include "app/mainwindow/TProtocolWriter.h"
#include "platform/files/TAppendFile.h"

#include <string>
#include <system_error>

std::filesystem::path TProtocolLocation::Choose(const std::filesystem::path& executable,
                                                const std::filesystem::path& dataFolder, const TCanWrite& canWrite)
{
    const std::filesystem::path beside = TProtocolWriter::ProtocolFileNameFor(executable);
    // Without a data folder there is nothing else to try. Example: for dir/app, beside is
    // dir/app.txt and the data place is data/app/app.txt.
    if (canWrite(beside) || dataFolder.empty())
        return beside;
    const std::filesystem::path inData = InDataFolder(executable, dataFolder);
    return canWrite(inData) ? inData : beside;
}

std::filesystem::path TProtocolLocation::InDataFolder(const std::filesystem::path& executable,
                                                      const std::filesystem::path& dataFolder)
{
    return dataFolder / executable.stem() / TProtocolWriter::ProtocolFileNameFor(executable).filename();
}

bool TProtocolLocation::CanWrite(const std::filesystem::path& file)
{
    std::error_code ec;
    // A folder, pipe or device at the path fails the test; the filesystem calls report errors
    // through ec instead of throwing.
    if (std::filesystem::exists(file, ec)) {
        if (!std::filesystem::is_regular_file(file, ec))
            return false;
        return TAppendFile(file).IsOpen();
    }
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (!std::filesystem::is_directory(folder, ec))
            return false;
    }
    // The test writes to a sibling scratch file, which is closed at the end of the block before it
    // is removed, so the protocol file itself is never created.
    std::filesystem::path scratch = file;
    scratch += ".write-test";
    bool made = false;
    {
        TAppendFile out(scratch);
        made = out.IsOpen();
    }
    if (made)
        std::filesystem::remove(scratch, ec);
    return made;
}
