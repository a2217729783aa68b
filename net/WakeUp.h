#pragma once

// How the network thread waits: for its socket and for a wake-up from
// another thread at once. The one part of the MQTT client that is written
// for each system (WakeUp_posix.cpp: a pipe and poll).

#include <chrono>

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
        bool Failed = false;   // the wait itself failed
    };
    // Waits until Signal, until `socket` (-1: none) can be read (or written,
    // with `write`), or until `timeout` has passed; a signal is used up.
    TReady Wait(int socket, bool write, std::chrono::milliseconds timeout) const;

private:
    int read_ = -1;
    int write_ = -1;
};
