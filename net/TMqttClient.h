#pragma once

#include "net/MqttPayloads.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
    // slow password store never holds up the window; empty when the store
    // did not answer in time (the attempt is then put off).
    std::function<std::optional<std::string>()> Password;
    // Topic prefix: <prefix>/state, <prefix>/event, <prefix>/status. One that
    // a broker would not take (see TopicPrefixProblem) is never used.
    std::string Prefix;
    // A broker that stops answering is taken for lost after about twice this.
    int KeepAliveSeconds = 7;
    // While connected, an event not acknowledged for this long makes the
    // state Stalled.
    std::chrono::milliseconds StallAfter{5000};
    // The highest event number an earlier run is known to have given, as
    // kept outside the outbox (0: none known).
    std::uint64_t SeqUsedThrough = 0;
    // Waits between attempts: the first, doubled after every failure up to the last.
    std::chrono::milliseconds FirstRetry{1000};
    std::chrono::milliseconds MaxRetry{30000};
    // The MQTT library, opened at the first start of a client.
#ifdef _WIN32
    std::string Library = "mosquitto.dll";
#else
    std::string Library = "libmosquitto.so.1";
#endif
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
    BadTopic,       // the topic prefix is not one a broker would take: nothing is published, events wait
    Stalled,        // connected, but the broker has not acknowledged an event for StallAfter
    KeyringSilent,  // the password store did not answer in time: tried again later
    Failed,         // a call of the MQTT library failed: tried again later
};

struct TMqttStatus {
    TMqttState State = TMqttState::Trying;
    std::string Detail; // a short English text for the user; never holds the password
};

// The short text of a state: "connected", "trying", "bad password", ...
const char* StateText(TMqttState state);
// Whether the state is one of those that pass by themselves (amber), as
// against Connected (green) and the refusals that need the user (red).
bool PassingState(TMqttState state);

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
//
// A sequence number is never given twice: the outbox's journal keeps the
// numbers, and while it cannot be written OnKeepMark is asked to keep the
// highest one elsewhere. An event whose number could be kept nowhere carries
// this start's identity ("run", a random 64-bit value) so that a subscriber
// can tell it from an event of another start with the same number.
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
    // Told on the caller's thread, inside AddEvent, when the outbox's journal
    // did not take an event: keeps `highest`, the highest number given so far,
    // where a later start reads it back as SeqUsedThrough. True when kept.
    std::function<bool(std::uint64_t highest)> OnKeepMark;

    void Start();

    // The newest state payload; an older one not yet sent is replaced.
    void PublishState(std::string payload);
    // Puts an event into the outbox and returns its sequence number.
    std::uint64_t AddEvent(std::int32_t count, const std::string& word, const TWallTime& time);

    // Events in the outbox, not yet acknowledged.
    std::size_t Waiting() const;
    // The highest sequence number given so far (0: none).
    std::uint64_t HighestSeq() const;
    // What was wrong with the outbox's journal when it was opened; empty when nothing.
    std::string OutboxDamage() const;
    // This start's identity, as events carry it.
    std::uint64_t Run() const;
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
