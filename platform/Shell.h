#pragma once

#include <string>

// The desktop's "open" verb: hands a document, a program or an address to the
// system. Results are not reported back; callers never depend on them.
class IShell {
public:
    virtual ~IShell() = default;
    // Opens a text file in the desktop's text editor (Notepad on Windows).
    // The path is passed as one argument, blanks and all.
    virtual void OpenInTextEditor(const std::string& path) = 0;
    // Opens an address: "mailto:..." in the mail program, a web address
    // (with or without scheme) in the browser.
    virtual void OpenAddress(const std::string& address) = 0;
};

// The process-wide shell; tests may put a fake in its place.
IShell& Shell();
void SetShell(IShell* shell); // nullptr restores the system's
