#pragma once

// How the network thread waits: for its socket and for a wake-up from
// another thread at once. The one part of the MQTT client that is written
// for each system (WakeUp_posix.cpp: a pipe and poll; WakeUp_win32.cpp: a
// datagram socket on loopback sent to itself, and select).

#include <chrono>
#include <cstdint>

class TWakeUp {
public:
    TWakeUp();
    ~TWakeUp();
    TWakeUp(const TWakeUp&) = delete;
    TWakeUp& operator=(const TWakeUp&) = delete;

    // Ends the current or the next Wait; from any thread.
    void Signal() const;

    struct TReady {
        bool Readable = false; // or closed, or failed: reading tells which
        bool Writable = false;
        bool Failed = false; // the wait itself failed
    };
    // Waits until Signal, until `socket` (-1: none) can be read (or written,
    // with `write`), or until `timeout` has passed; a signal is used up.
    TReady Wait(int socket, bool write, std::chrono::milliseconds timeout) const;

private:
    // The system's handles of the two ends (on Windows one socket for both);
    // -1 when they could not be made: Wait then waits for the socket alone.
    std::intptr_t read_ = -1;
    std::intptr_t write_ = -1;
};
