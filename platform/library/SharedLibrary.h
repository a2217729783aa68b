#pragma once

// A library of the system opened at run time by its file name, for the life
// of the process (never closed: libraries such as libmosquitto keep state,
// their TLS libraries', for the process). Windows looks for it in the
// program's folder and the system's only, never in the current folder.

#include <string>

// The library, or null with `error` saying why.
void* OpenSharedLibrary(const std::string& file, std::string& error);

// A function of an opened library; null when it has none of that name.
void* SharedLibraryFunction(void* library, const char* name);
