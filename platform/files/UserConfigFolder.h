#pragma once

#include <filesystem>

// The folder of the user's configuration files by the XDG rule:
// $XDG_CONFIG_HOME if it is an absolute path, else <home>/.config; empty if
// neither is known. The arguments are the variable's value and the home
// folder, or null.
std::filesystem::path ConfigFolderFor(const char* xdgConfigHome, const char* home);

// The current user's folder of configuration files. The home folder is $HOME,
// or the one of the user's account when HOME is unset or empty (on Windows:
// %APPDATA%). The settings file and the port map are both found here.
std::filesystem::path UserConfigFolder();
