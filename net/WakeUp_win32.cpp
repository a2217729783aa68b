#include "net/WakeUp.h"

#include <algorithm>

#include <winsock2.h>

// Winsock's select waits for sockets only, so the wake-up is a socket too: a
// datagram socket on loopback, connected to itself (it takes datagrams from
// itself alone), to which Signal sends one byte.

namespace {

SOCKET Socket(std::intptr_t handle)
{
    return static_cast<SOCKET>(handle);
}

SOCKET SelfConnectedSocket()
{
    const SOCKET s = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET)
        return s;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    u_long nonBlocking = 1;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

} // namespace

TWakeUp::TWakeUp()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return;
    const SOCKET s = SelfConnectedSocket();
    if (s == INVALID_SOCKET) {
        WSACleanup();
        return;
    }
    read_ = static_cast<std::intptr_t>(s);
    write_ = read_;
}

TWakeUp::~TWakeUp()
{
    if (read_ == -1)
        return;
    closesocket(Socket(read_));
    WSACleanup();
}

void TWakeUp::Signal() const
{
    if (write_ == -1)
        return;
    const char b = 1;
    // A full buffer already holds a signal.
    send(Socket(write_), &b, 1, 0);
}

TWakeUp::TReady TWakeUp::Wait(int socket, bool write, std::chrono::milliseconds timeout) const
{
    const long long ms = std::clamp<long long>(timeout.count(), 0, 60'000);
    TReady ready;
    fd_set readable;
    fd_set writable;
    fd_set failed; // a connection attempt that failed shows here, not as readable
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    if (read_ != -1)
        FD_SET(Socket(read_), &readable);
    const SOCKET s = socket >= 0 ? static_cast<SOCKET>(socket) : INVALID_SOCKET;
    if (s != INVALID_SOCKET) {
        FD_SET(s, &readable);
        FD_SET(s, &failed);
        if (write)
            FD_SET(s, &writable);
    }
    if (readable.fd_count == 0) {
        // Nothing to wait for: select would refuse empty sets.
        Sleep(static_cast<DWORD>(ms));
        return ready;
    }
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
    if (select(0, &readable, &writable, &failed, &tv) == SOCKET_ERROR) {
        ready.Failed = true;
        return ready;
    }
    char buf[64];
    while (read_ != -1 && recv(Socket(read_), buf, sizeof buf, 0) > 0) {
    }
    if (s != INVALID_SOCKET) {
        ready.Readable = FD_ISSET(s, &readable) || FD_ISSET(s, &failed);
        ready.Writable = FD_ISSET(s, &writable) != 0;
    }
    return ready;
}
