/*
 * Turns the counting window's observer calls into MQTT traffic on the user-interface thread. Each
 * call updates one TCountState, and StateChanged either sends it at once or arms a single-shot
 * timer, so at most MaxStatesPerSecond state payloads reach the client. Events go straight into
 * the client's outbox. The client's status callback arrives on the network thread and is queued
 * back onto this object's thread, while the drop and keep-mark callbacks run inside AddEvent on
 * the caller's thread.
 */
#include "net/TMqttPublisher.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

TMqttPublisher::TMqttPublisher(TMqttOptions options, std::filesystem::path outboxFile, QObject* parent,
                               std::size_t outboxCapacity, std::function<TWallTime()> now)
    : QObject(parent)
    , client_(std::make_unique<TMqttClient>(std::move(options), std::move(outboxFile), outboxCapacity))
    , now_(std::move(now))
{
    stateTimer_ = new QTimer(this);
    stateTimer_->setSingleShot(true);
    connect(stateTimer_, &QTimer::timeout, this, [this] { SendState(); });

    // The network thread holds only this guarded pointer, so the queued lambda can see whether the
    // publisher was destroyed before it ran.
    QPointer<TMqttPublisher> self(this);
    client_->OnStatus = [self](const TMqttStatus& s) {
        // From the network thread to this one; dropped if this object has gone.
        QMetaObject::invokeMethod(
            self.data(),
            [self, s] {
                if (!self)
                    return;
                self->status_ = s;
                if (self->OnStatusChanged)
                    self->OnStatusChanged(s);
            },
            Qt::QueuedConnection);
    };
    // Runs inside AddEvent on this thread, so capturing this is enough; with no OnKeepMark set,
    // the answer is false, meaning the mark was kept nowhere.
    client_->OnKeepMark = [this](std::uint64_t highest) { return OnKeepMark && OnKeepMark(highest); };
    client_->OnDropped = [this](std::uint64_t n) {
        dropped_ = n;
        if (OnDropped)
            OnDropped(n);
    };
    client_->Start();
}

TMqttPublisher::~TMqttPublisher()
{
    // Whatever changed last still goes out before the client says "offline".
    if (stateTimer_->isActive())
        SendState();
    // Ends the client, and with it the network thread, inside this destructor body, before any
    // member of this object is destroyed.
    client_.reset();
}

void TMqttPublisher::OnPiece(std::int32_t count, std::uint32_t)
{
    state_.Count = count;
    StateChanged();
}

void TMqttPublisher::OnRunChanged(bool running, std::int32_t count)
{
    state_.Running = running;
    state_.Count = count;
    StateChanged();
}

void TMqttPublisher::OnCountSet(std::int32_t count)
{
    state_.Count = count;
    StateChanged();
}

void TMqttPublisher::OnRateChanged(double rate, TRateZone zone)
{
    state_.Rate = rate;
    state_.Zone = zone;
    StateChanged();
}

void TMqttPublisher::OnEvent(const std::string& word, std::int32_t count)
{
    client_->AddEvent(count, word, now_());
    // Health is read after AddEvent because the append is what finds out whether the journal takes
    // lines; the callback fires only on a change.
    const bool healthy = client_->OutboxHealthy();
    if (healthy != outboxHealthy_) {
        outboxHealthy_ = healthy;
        if (OnOutboxHealthChanged)
            OnOutboxHealthChanged(healthy);
    }
    if (OnEventQueued)
        OnEventQueued();
}

void TMqttPublisher::StateChanged()
{
    // With 5 states a second the gap is 200 ms: a change 50 ms after the last send arms the timer
    // for 150 ms, and further changes meanwhile only update state_.
    constexpr qint64 MinGapMs = 1000 / MaxStatesPerSecond;
    if (stateTimer_->isActive())
        return; // the newest values go out when it fires
    if (!lastState_.isValid() || lastState_.elapsed() >= MinGapMs)
        SendState();
    else
        stateTimer_->start(static_cast<int>(MinGapMs - lastState_.elapsed()));
}

void TMqttPublisher::SendState()
{
    // Stops a pending timer when the destructor sends early, so the same state does not go out
    // again when the timer fires.
    stateTimer_->stop();
    lastState_.start();
    ++statesSent_;
    state_.Time = now_();
    client_->PublishState(StatePayload(state_));
}
