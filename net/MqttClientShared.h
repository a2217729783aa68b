#pragma once

// What the owner's thread and the network thread of a TMqttClient share.

#include "net/TMqttClient.h"
#include "net/TOutbox.h"
#include "net/WakeUp.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct TMqttClient::TShared {
    TShared(TMqttOptions o, std::filesystem::path file, std::size_t capacity, std::uint64_t runId);

    const TMqttOptions options;
    const std::uint64_t run; // this start's identity

    mutable std::mutex mutex; // guards what follows
    TOutbox outbox;
    std::optional<std::string> newState; // not yet sent
    std::string lastState;               // sent again after a reconnection
    TMqttStatus status;
    bool stop = false;
    bool finished = false;
    std::condition_variable finishedChanged;

    std::mutex sinkMutex; // held while OnStatus runs, and while the owner lets go of it
    std::function<void(const TMqttStatus&)> sink;

    TWakeUp wake;

    bool Stopping() const;
    void SetStatus(TMqttState state, std::string detail);
    // Waits up to `wait` or until woken; false when stopping.
    bool Pause(std::chrono::milliseconds wait);
};
