#pragma once

#include <string>
#include <vector>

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

// The system's shell. Windows: ShellExecute with the verb "open" (Notepad for
// text files). Elsewhere the desktop's opener (xdg-open; "open" on macOS) is
// started detached, without a command shell, the document as one argument;
// `opener` replaces that program and its leading arguments (ignored on
// Windows). Failures are silent.
class TSystemShell final : public IShell {
public:
    TSystemShell();
    explicit TSystemShell(std::vector<std::string> opener);
    void OpenInTextEditor(const std::string& path) override;
    void OpenAddress(const std::string& address) override;

private:
    std::vector<std::string> opener_;
};

// An address as handed to the browser: "mailto:..." and addresses with a
// scheme ("http://...") stay as they are, a bare host gets "https://".
std::string AddressWithScheme(const std::string& address);

// One argument of a Windows command line: in double quotes, with the
// backslashes before a quote (and at the end) doubled and quotes escaped.
std::string QuoteWindowsArgument(const std::string& arg);

// The process-wide shell; tests may put a fake in its place.
IShell& Shell();
void SetShell(IShell* shell); // nullptr restores the system's
