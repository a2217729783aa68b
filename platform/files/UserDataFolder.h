#pragma once

#include <filesystem>
#include <functional>
#include <optional>

// An environment variable's value; nullopt when it is not set.
using TGetEnvironment = std::function<std::optional<std::filesystem::path>(const char* name)>;

// The folder where a user's programs keep their data:
// ${XDG_DATA_HOME:-$HOME/.local/share} on Linux (an XDG_DATA_HOME that is
// empty or relative counts as unset), %LOCALAPPDATA% on Windows. Empty when
// the environment does not tell.
std::filesystem::path UserDataFolder(const TGetEnvironment& environment);

// The same from the process's environment; on Linux a HOME that is unset or
// empty is taken from the user database.
std::filesystem::path UserDataFolder();
