#pragma once

#include <filesystem>
#include <functional>

// Where the protocol file goes. Beside the executable when that place can be
// written (the portable use; a file already there stays in use), otherwise in
// the user's data folder: <data folder>/<exe base>/<exe base>.txt. When
// neither can be written, the place beside the executable is kept and its
// lines are lost as they always were there.
class TProtocolLocation {
public:
    // Whether a file can be appended to, or made, at this path. Makes the
    // file's folder when it is missing, but never the file itself.
    using TCanWrite = std::function<bool(const std::filesystem::path& file)>;

    // The protocol file for this executable; dataFolder is the user's data
    // folder (empty when unknown).
    static std::filesystem::path Choose(const std::filesystem::path& executable,
                                        const std::filesystem::path& dataFolder, const TCanWrite& canWrite = CanWrite);

    // The place in the user's data folder.
    static std::filesystem::path InDataFolder(const std::filesystem::path& executable,
                                              const std::filesystem::path& dataFolder);

    // The real test: an existing file is opened for appending (nothing is
    // written); for a missing one, its folder is made if need be and a
    // scratch file is made and removed beside it.
    static bool CanWrite(const std::filesystem::path& file);
};
