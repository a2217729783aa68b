#pragma once

// One connection of a TMqttClient to the broker, from the attempt to its end,
// on the client's network thread.

#include "net/MosquittoLibrary.h"
#include "net/MqttClientShared.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>

class TMqttSession {
public:
    TMqttSession(TMqttClient::TShared& shared, const TMosquittoLibrary& library);
    ~TMqttSession();
    TMqttSession(const TMqttSession&) = delete;
    TMqttSession& operator=(const TMqttSession&) = delete;

    // Runs one connection; true if the broker accepted it at some point.
    bool Run();

private:
    using Clock = std::chrono::steady_clock;
    struct TInFlight {
        std::uint64_t Seq = 0;
        Clock::time_point Sent;
    };

    bool Prepare();
    void Accepted();
    int Step(std::chrono::milliseconds timeout);
    bool Publish(const std::string& topic, const std::string& payload, int qos, bool retain, int* mid = nullptr);
    bool SendWaiting();
    void Acknowledged(int mid);
    void WatchAcknowledgements();
    void SayOffline();
    std::string ConnectedText() const;
    void Failed(int rc, int err);
    void CallFailed(const std::string& call, int rc);
    void Refused(int code);

    TMqttClient::TShared& s_;
    const TMosquittoLibrary& mq_;
    const std::string statusTopic_;
    mosquitto* m_ = nullptr;
    int connack_ = -1;
    std::map<int, TInFlight> inflight_; // by message id
    std::set<std::uint64_t> acked_;
    std::uint64_t nextToSend_ = 0;
    int offlineMid_ = -1;
    bool offlineAcked_ = false;
    bool publishFailed_ = false;
    Clock::time_point lastStallReport_{};
};
