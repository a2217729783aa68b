#pragma once

#include "net/MqttPayloads.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Where and how to reach the broker.
struct TMqttOptions {
    std::string Host;
    int Port = 1883;
    bool Tls = false;
    std::string CaFile; // with Tls: the CA that signed the broker's certificate; empty: the system's CAs
    std::string User;   // empty: connect without a user name
    // Asked on the network thread before each connection attempt, so that a
    // slow password store never holds up the window.
    std::function<std::string()> Password;
    std::string Prefix; // topic prefix: <prefix>/state, <prefix>/event, <prefix>/status
    int KeepAliveSeconds = 30;
    // Waits between attempts: the first, doubled after every failure up to the last.
    std::chrono::milliseconds FirstRetry{1000};
    std::chrono::milliseconds MaxRetry{30000};
    // The MQTT library, opened at the first start of a client.
    std::string Library = "libmosquitto.so.1";
};

// How the connection to the broker stands.
enum class TMqttState {
    Trying,         // connecting, or waiting to try again (broker not reachable, connection lost)
    Connected,      // the broker accepted us
    BadPassword,    // the broker refused the user name or password
    TlsFailure,     // the secure connection failed (certificate not trusted, CA file unusable, ...)
    HostNotFound,   // the broker's name does not resolve
    Refused,        // the broker refused for another reason
    LibraryMissing, // the MQTT library (libmosquitto) cannot be loaded: events wait in the outbox
};

struct TMqttStatus {
    TMqttState State = TMqttState::Trying;
    std::string Detail; // a short English text for the user; never holds the password
};

// The short text of a state: "connected", "trying", "bad password", ...
const char* StateText(TMqttState state);

// Publishes the count to an MQTT broker through libmosquitto on a thread of
// its own; no call of the owner's thread waits for the network.
//
// <prefix>/status is "online" (retained) while connected and "offline" as the
// will and after a clean stop. The latest state goes to <prefix>/state,
// retained, and again after every reconnection. Events go to <prefix>/event
// with QoS 1 from a persistent outbox, oldest first, and leave the outbox
// only when the broker has acknowledged them; after a lost connection the
// unacknowledged ones are sent again, so a subscriber may see an event twice
// (same seq) but never misses one. Failed attempts are retried after a wait
// that doubles up to MaxRetry.
class TMqttClient {
public:
    TMqttClient(TMqttOptions options, std::filesystem::path outboxFile,
                std::size_t outboxCapacity = std::size_t{7} * 24 * 3600);
    // Says "offline", disconnects and ends the thread; waits at most about
    // two seconds for that, then leaves the thread to end on its own.
    ~TMqttClient();
    TMqttClient(const TMqttClient&) = delete;
    TMqttClient& operator=(const TMqttClient&) = delete;

    // Told on the network thread whenever the status changes. Set before Start.
    std::function<void(const TMqttStatus&)> OnStatus;
    // Told on the caller's thread, once for each run of events dropped from a full outbox.
    std::function<void(std::uint64_t dropped)> OnDropped;

    void Start();

    // The newest state payload; an older one not yet sent is replaced.
    void PublishState(std::string payload);
    // Puts an event into the outbox and returns its sequence number.
    std::uint64_t AddEvent(std::int32_t count, const std::string& word, const TWallTime& time);

    // Events in the outbox, not yet acknowledged.
    std::size_t Waiting() const;
    // False while the outbox file cannot be written: events then wait in
    // memory only, and a restart would lose them.
    bool OutboxHealthy() const;
    TMqttStatus Status() const;

    struct TShared;

private:
    std::shared_ptr<TShared> shared_;
    std::thread thread_;
    bool started_ = false;
};
