#pragma once

// What the MQTT tests ask of the Linux machine they run on: Debian's
// mosquitto and openssl run there, also for the Windows build's tests under
// Wine, which start those programs through Wine (it runs Linux programs that
// CreateProcess names) and hand them paths as Linux names them.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <atomic>
#include <fstream>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace testbroker {

// Polls `done` until it holds or `ms` pass; the step only paces the polling.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 15000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

#ifdef _WIN32

using TSocket = SOCKET;
inline void CloseSocket(TSocket s)
{
    closesocket(s);
}
inline bool StartSockets()
{
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// The path as Linux names it (Wine's wine_get_unix_file_name).
inline std::string UnixPath(const std::filesystem::path& path)
{
    using TUnixName = char*(CDECL*)(const wchar_t*);
    static const auto unixName = reinterpret_cast<TUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr)
        return {};
    char* name = unixName(path.wstring().c_str());
    if (name == nullptr)
        return {};
    std::string result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Runs a shell command on Linux and waits for it (at most two minutes); true
// when it exits with 0. The command goes in a script file (no quoting through
// Windows' command line); its exit code comes back in a file beside it.
inline bool Run(const std::string& command)
{
    static std::atomic<int> runs{0};
    const std::filesystem::path script = std::filesystem::temp_directory_path() /
                                         ("piececount-run-" + std::to_string(GetCurrentProcessId()) + "-" +
                                          std::to_string(runs++) + ".sh");
    std::filesystem::path done = script;
    done += ".rc";
    const std::string doneName = UnixPath(done);
    std::ofstream(script, std::ios::binary)
        << "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin\nexport PATH\n(" << command
        << ") </dev/null >/dev/null 2>&1\necho $? >'" << doneName << ".part'\nmv '" << doneName << ".part' '"
        << doneName << "'\n";
    std::wstring line = L"Z:\\bin\\sh \"" + std::filesystem::path(UnixPath(script)).wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const bool finished = WaitUntil([&] { return std::filesystem::exists(done); }, 120000);
    std::string rc;
    if (finished)
        std::ifstream(done) >> rc;
    std::error_code ignored;
    std::filesystem::remove(script, ignored);
    std::filesystem::remove(done, ignored);
    return rc == "0";
}

#else

using TSocket = int;
inline void CloseSocket(TSocket s)
{
    close(s);
}
inline bool StartSockets()
{
    return true;
}

inline std::string UnixPath(const std::filesystem::path& path)
{
    return path.string();
}

// Runs a command and waits for it; true when it exits with 0.
inline bool Run(const std::string& command)
{
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

#endif

inline int FreeLoopbackPort()
{
    StartSockets();
    const TSocket s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    CloseSocket(s);
    return ntohs(a.sin_port);
}

inline bool Accepts(int port)
{
    StartSockets();
    const TSocket s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    CloseSocket(s);
    return ok;
}

} // namespace testbroker
