/*
 * Windows system shell: text files go to Notepad with the path quoted as one argument. Addresses,
 * completed with a scheme, go to whatever handles them. Both go through ShellExecuteA with "open".
 */
#include "platform/desktop/Shell.h"

#include <windows.h>
#include <shellapi.h>

TSystemShell::TSystemShell() = default;

TSystemShell::TSystemShell(std::vector<std::string> opener)
    : opener_(std::move(opener))
{
}

void TSystemShell::OpenInTextEditor(const std::string& path)
{
    // Quoted: Notepad would otherwise stop at the first blank of the path.
    const std::string parameters = QuoteWindowsArgument(path);
    ShellExecuteA(nullptr, "open", "notepad", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

void TSystemShell::OpenAddress(const std::string& address)
{
    // An empty address is ignored.
    if (address.empty())
        return;
    const std::string target = AddressWithScheme(address);
    ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_RESTORE);
}
