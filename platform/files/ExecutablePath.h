#pragma once

#include <filesystem>

// The full path of the running program's executable file as the system names
// it: on POSIX systems the bytes of the name, whatever their encoding (a
// folder named in Latin-1 stays as it is). Empty if the system does not say.
std::filesystem::path ExecutablePath();
