/*
 * Platform-independent parts of the shell: the process-wide shell choice, completing a bare
 * address with a scheme, and quoting one argument for a Windows command line.
 */
#include "platform/desktop/Shell.h"

#include <cctype>

namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        // Only `s` is lowered, so the prefix must be lowercase; "MAILTO:x" matches "mailto:".
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

// "scheme://": a letter, then letters, digits, "+", "-" or ".".
bool HasSchemeAndAuthority(const std::string& s)
{
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    std::size_t i = 1;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            break;
        ++i;
    }
    return s.compare(i, 3, "://") == 0;
}

// Null means Shell() hands out the system shell.
IShell* g_shell = nullptr;

} // namespace

std::string AddressWithScheme(const std::string& address)
{
    if (address.empty() || StartsWithNoCase(address, "mailto:") || HasSchemeAndAuthority(address))
        return address;
    return "https://" + address;
}

std::string QuoteWindowsArgument(const std::string& arg)
{
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes
            // "a\\\"b".
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

IShell& Shell()
{
    static TSystemShell system;
    return g_shell ? *g_shell : system;
}

void SetShell(IShell* shell)
{
    g_shell = shell;
}
