#pragma once

#include <cstdint>
#include <string>

// Texts of Win32 error codes. Built on Windows only.

// The system's text for an error code, as FormatMessage gives it (line break
// included); the code in decimal when the system has no text for it.
std::string ErrorCodeText(std::uint32_t code);

// The text of the calling thread's last error (GetLastError).
std::string LastErrorText();
