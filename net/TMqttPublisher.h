#pragma once

#include "counting/CountObserver.h"
#include "net/MqttPayloads.h"
#include "net/TMqttClient.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QTimer;

// Hears the counting window and publishes what it hears: the state (count,
// rate, run state, zone) at most MaxStatesPerSecond times a second, and one
// event per protocol line, through a TMqttClient. Lives on the user-interface
// thread; the client's status comes back to that thread.
class TMqttPublisher : public QObject, public ICountObserver {
    Q_OBJECT
public:
    static constexpr int MaxStatesPerSecond = 5;

    TMqttPublisher(TMqttOptions options, std::filesystem::path outboxFile, QObject* parent = nullptr,
                   std::size_t outboxCapacity = std::size_t{7} * 24 * 3600,
                   std::function<TWallTime()> now = WallTimeNow);
    ~TMqttPublisher() override;

    void OnPiece(std::int32_t count, std::uint32_t tick) override;
    void OnRunChanged(bool running, std::int32_t count) override;
    void OnCountSet(std::int32_t count) override;
    void OnRateChanged(double rate, TRateZone zone) override;
    void OnEvent(const std::string& word, std::int32_t count) override;

    // The client's status as last heard on this thread.
    const TMqttStatus& Status() const { return status_; }
    std::function<void(const TMqttStatus&)> OnStatusChanged;
    // Events dropped from a full outbox, told once for each run of drops.
    std::function<void(std::uint64_t dropped)> OnDropped;
    std::uint64_t Dropped() const { return dropped_; }
    // Whether the outbox file takes the events; told when that changes.
    bool OutboxHealthy() const { return outboxHealthy_; }
    std::function<void(bool healthy)> OnOutboxHealthChanged;

    // Told inside OnEvent when the outbox's journal did not take an event;
    // see TMqttClient::OnKeepMark.
    std::function<bool(std::uint64_t highest)> OnKeepMark;
    // Told after each event went into the outbox.
    std::function<void()> OnEventQueued;

    // Events not yet acknowledged by the broker.
    std::size_t Waiting() const { return client_->Waiting(); }
    // The highest event number given so far.
    std::uint64_t HighestSeq() const { return client_->HighestSeq(); }
    // What was wrong with the outbox when it was opened; empty when nothing.
    std::string OutboxDamage() const { return client_->OutboxDamage(); }
    // State payloads handed to the client so far.
    int StatesSent() const { return statesSent_; }

private:
    void StateChanged();
    void SendState();

    std::unique_ptr<TMqttClient> client_;
    std::function<TWallTime()> now_;
    QTimer* stateTimer_ = nullptr;
    QElapsedTimer lastState_;
    TMqttStatus status_;
    std::uint64_t dropped_ = 0;
    bool outboxHealthy_ = true;
    int statesSent_ = 0;

    TCountState state_;
};
