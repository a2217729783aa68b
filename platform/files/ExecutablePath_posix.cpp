/*
 * Finds the running executable's path: on macOS through dyld, made canonical when that works;
 * elsewhere by reading the /proc/self/exe link.
 */
#include "platform/files/ExecutablePath.h"

#include <string>
#include <system_error>

#ifdef __APPLE__
#include <cstdint>
#include <mach-o/dyld.h>
#endif

std::filesystem::path ExecutablePath()
{
#ifdef __APPLE__
    std::uint32_t size = 0;
    // Called with no buffer, this only reports the size needed, the terminating null included.
    _NSGetExecutablePath(nullptr, &size);
    std::string buffer(size, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0)
        return {};
    buffer.resize(buffer.find('\0'));
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(buffer, ec);
    return ec ? std::filesystem::path(buffer) : real;
#else
    // The kernel's link names the file by its bytes.
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.is_absolute())
        return {};
    return exe;
#endif
}
