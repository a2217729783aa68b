/*
 * Opens libraries with dlopen and finds their functions with dlsym.
 */
#include "platform/library/SharedLibrary.h"

#include <dlfcn.h>

void* OpenSharedLibrary(const std::string& file, std::string& error)
{
    // RTLD_NOW resolves every symbol now, so a missing one fails here rather than at a later call.
    // RTLD_LOCAL keeps the library's symbols out of the global namespace.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        // dlerror may give null; the file name then makes up the message.
        error = why != nullptr ? why : file + " cannot be opened";
    }
    return library;
}

void* SharedLibraryFunction(void* library, const char* name)
{
    return dlsym(library, name);
}
