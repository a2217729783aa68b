/*
 * Opens libraries with LoadLibraryExW after converting the UTF-8 name to UTF-16. A failure is
 * reported as the file's name followed by the system's error text.
 */
#include "platform/library/SharedLibrary.h"

#include "platform/LastErrorText.h"

#include <windows.h>

namespace {

std::wstring Wide(const std::string& utf8)
{
    // The first call only measures the length. A count of 0, from empty input or a failed
    // conversion, gives an empty wide string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

} // namespace

void* OpenSharedLibrary(const std::string& file, std::string& error)
{
    // A bare name is looked for beside the program and in System32 only; a
    // path names the file, whose own folder then serves its dependencies.
    const bool path = file.find_first_of("\\/:") != std::string::npos;
    const DWORD where = path ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                             : LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    HMODULE library = LoadLibraryExW(Wide(file).c_str(), nullptr, where);
    if (library == nullptr) {
        std::string why = LastErrorText();
        // Trailing line breaks and spaces are trimmed so that the error stays on one line.
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' '))
            why.pop_back();
        error = file + ": " + why;
    }
    return reinterpret_cast<void*>(library);
}

void* SharedLibraryFunction(void* library, const char* name)
{
    // GetProcAddress returns a function pointer, which is handed back as void* for the caller to
    // cast.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
