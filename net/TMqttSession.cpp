/*
 * Drives one connection to the broker on the client's network thread, calling libmosquitto's read,
 * write and misc steps by hand. Run lets Prepare create and configure the handle, connects, then
 * loops over Step, which waits on the socket through the shared wake object. The connect and
 * publish callbacks, run by the library inside Step, set connack_ and feed Acknowledged. Once
 * accepted, each pass sends outbox events from nextToSend_, keeping at most 50 in flight, and
 * checks for stalled acknowledgements. The shared mutex guards the outbox and the state slots, and
 * every outcome is reported through SetStatus.
 */
#include "net/TMqttSession.h"

#include "platform/desktop/SystemCaFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

TMqttSession::TMqttSession(TMqttClient::TShared& shared, const TMosquittoLibrary& library)
    : s_(shared)
    , mq_(library)
    , statusTopic_(shared.options.Prefix + "/status")
{
}

TMqttSession::~TMqttSession()
{
    // m_ is created only in Prepare, so a session that failed before mosquitto_new has nothing to
    // destroy.
    if (m_ != nullptr)
        mq_.mosquitto_destroy(m_);
}

bool TMqttSession::Run()
{
    if (!Prepare())
        return false;
    const TMqttOptions& o = s_.options;
    // The CONNACK has not arrived yet; connack_ stays -1 until the connect callback sets it inside
    // a later Step.
    int rc = mq_.mosquitto_connect(m_, o.Host.c_str(), o.Port, o.KeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        Failed(rc, errno);
        return false;
    }
    bool accepted = false;
    while (true) {
        const bool stopping = s_.Stopping();
        // Before acceptance no "online" was published, so the session just ends without
        // SayOffline.
        if (stopping && !accepted)
            return false;
        if (stopping) {
            SayOffline();
            return true;
        }
        rc = Step(std::chrono::milliseconds(1000));
        // connack_ 0 is acceptance, above 0 is the broker's refusal code, and -1 means no answer
        // yet.
        if (!accepted && connack_ > 0) {
            Refused(connack_);
            return false;
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            if (accepted)
                s_.SetStatus(TMqttState::Trying,
                             rc == MOSQ_ERR_KEEPALIVE ? "the broker stopped answering" : "connection lost");
            else
                Failed(rc, errno);
            // Tells the caller whether this attempt ever got through: a connection lost after
            // acceptance returns true, and a failure before it returns false.
            return accepted;
        }
        if (!accepted && connack_ == 0) {
            accepted = true;
            Accepted();
        }
        // publishFailed_ can also be set by the publishes in Accepted, which return nothing, so it
        // is checked on every pass.
        if (accepted && (publishFailed_ || !SendWaiting()))
            return true; // the status says why; the next attempt sends again what is not acknowledged
        if (accepted)
            WatchAcknowledgements();
    }
}

bool TMqttSession::Prepare()
{
    // The session itself is the userdata, so the capture-less callbacks below can reach connack_
    // and Acknowledged. With clean session set, the broker keeps nothing between connections, and
    // unacknowledged events come again from the outbox.
    m_ = mq_.mosquitto_new(nullptr, true, this);
    if (m_ == nullptr) {
        s_.SetStatus(TMqttState::Trying, "out of memory");
        return false;
    }
    const TMqttOptions& o = s_.options;
    int rc = mq_.mosquitto_int_option(m_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (rc != MOSQ_ERR_SUCCESS) {
        CallFailed("choosing MQTT 3.1.1", rc);
        return false;
    }
    mq_.mosquitto_connect_callback_set(
        m_, [](mosquitto*, void* self, int code) { static_cast<TMqttSession*>(self)->connack_ = code; });
    mq_.mosquitto_publish_callback_set(
        m_, [](mosquitto*, void* self, int mid) { static_cast<TMqttSession*>(self)->Acknowledged(mid); });
    // The will is the 7 bytes of "offline" with QoS 1, retained. The broker publishes it on the
    // status topic if the connection ends without a clean disconnect.
    rc = mq_.mosquitto_will_set(m_, statusTopic_.c_str(), 7, "offline", 1, true);
    if (rc != MOSQ_ERR_SUCCESS) {
        CallFailed("setting the will", rc);
        return false;
    }
    if (!o.User.empty()) {
        // With no Password callback, an empty password is assumed; an empty password is passed as
        // null, so the user name goes out without one.
        const std::optional<std::string> password = o.Password ? o.Password() : std::optional<std::string>("");
        if (!password) {
            s_.SetStatus(TMqttState::KeyringSilent, "keyring not answering: the password cannot be read yet");
            return false;
        }
        rc = mq_.mosquitto_username_pw_set(m_, o.User.c_str(), password->empty() ? nullptr : password->c_str());
        if (rc != MOSQ_ERR_SUCCESS) {
            CallFailed("setting the user name", rc);
            return false;
        }
    }
    if (o.Tls) {
        std::string why;
        // SystemCaFile is asked only when no CA file is set. A non-empty why means it failed,
        // while an empty result with no why falls to the library's own OS-certificate option
        // below.
        const std::string systemCas = o.CaFile.empty() ? SystemCaFile(why) : std::string();
        if (!why.empty()) {
            s_.SetStatus(TMqttState::TlsFailure, "the system's CAs cannot be read: " + why);
            return false;
        }
        if (!systemCas.empty()) {
            rc = mq_.mosquitto_tls_set(m_, systemCas.c_str(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS) {
                s_.SetStatus(TMqttState::TlsFailure, "the system's CAs cannot be read: " + systemCas);
                return false;
            }
        } else if (o.CaFile.empty()) {
            rc = mq_.mosquitto_int_option(m_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
            if (rc != MOSQ_ERR_SUCCESS) {
                CallFailed("choosing the system's CAs", rc);
                return false;
            }
        } else {
            rc = mq_.mosquitto_tls_set(m_, o.CaFile.c_str(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS) {
                s_.SetStatus(TMqttState::TlsFailure, "the CA file cannot be read: " + o.CaFile);
                return false;
            }
        }
    }
    return true;
}

void TMqttSession::Accepted()
{
    const TMqttOptions& o = s_.options;
    // Connected is set before publishing, so a failing "online" publish overwrites it with the
    // reason.
    s_.SetStatus(TMqttState::Connected, ConnectedText());
    if (!Publish(statusTopic_, "online", 1, true))
        return;
    std::string state;
    {
        std::lock_guard lock(s_.mutex);
        // A state not yet taken by SendWaiting is promoted here, so after reconnecting the
        // retained state goes out once, not again from SendWaiting.
        if (s_.newState) {
            s_.lastState = std::move(*s_.newState);
            s_.newState.reset();
        }
        state = s_.lastState;
        // Sending restarts from the oldest event still in the outbox, so events left
        // unacknowledged by an earlier connection go out again.
        nextToSend_ = s_.outbox.FirstSeq();
    }
    if (!state.empty())
        Publish(o.Prefix + "/state", state, 0, true);
}

int TMqttSession::Step(std::chrono::milliseconds timeout)
{
    const int sock = mq_.mosquitto_socket(m_);
    // Write readiness is asked for only while there is a socket and the library has output queued.
    const TWakeUp::TReady ready = s_.wake.Wait(sock, sock >= 0 && mq_.mosquitto_want_write(m_), timeout);
    if (ready.Failed)
        return MOSQ_ERR_ERRNO;
    int rc = MOSQ_ERR_SUCCESS;
    if (ready.Readable)
        rc = mq_.mosquitto_loop_read(m_, 1);
    if (rc == MOSQ_ERR_SUCCESS && ready.Writable)
        rc = mq_.mosquitto_loop_write(m_, 1);
    // Output queued during the read, or left by the first write, is written now rather than after
    // the next wait.
    if (rc == MOSQ_ERR_SUCCESS && mq_.mosquitto_want_write(m_))
        rc = mq_.mosquitto_loop_write(m_, 1);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mq_.mosquitto_loop_misc(m_);
    return rc;
}

bool TMqttSession::Publish(const std::string& topic, const std::string& payload, int qos, bool retain, int* mid)
{
    int id = 0;
    // id receives the library's message id, which inflight_ uses to match acknowledgements back to
    // outbox numbers.
    const int rc = mq_.mosquitto_publish(m_, &id, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos,
                                         retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        publishFailed_ = true;
        // Lost-connection codes only mean trying again; any other code is reported as a failed
        // library call.
        if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST)
            s_.SetStatus(TMqttState::Trying, "connection lost");
        else
            CallFailed("publishing to " + topic, rc);
        return false;
    }
    if (mid != nullptr)
        *mid = id;
    return true;
}

bool TMqttSession::SendWaiting()
{
    // At most 50 QoS 1 events are unacknowledged at once. For example, with 48 in flight only 2
    // more are taken this pass, and the rest follow as acknowledgements free the window.
    constexpr std::size_t Window = 50;
    std::vector<std::pair<std::uint64_t, std::string>> batch;
    std::optional<std::string> state;
    std::uint64_t missing = 0;
    {
        // Payloads are built under the mutex and published after it is released, so the owner's
        // thread never waits on the network library.
        std::lock_guard lock(s_.mutex);
        if (s_.newState) {
            s_.lastState = std::move(*s_.newState);
            s_.newState.reset();
            state = s_.lastState;
        }
        const TOutbox& box = s_.outbox;
        // The outbox may have dropped its oldest events since the last pass, so sending skips
        // ahead to its first event.
        nextToSend_ = std::max(nextToSend_, box.FirstSeq());
        while (inflight_.size() + batch.size() < Window && nextToSend_ < box.NextSeq()) {
            const TOutboxEvent* e = box.Find(nextToSend_);
            if (e == nullptr) {
                missing = nextToSend_;
                break;
            }
            // Only events given a nonzero run carry it in their payload.
            batch.emplace_back(e->Seq, EventPayload(e->Seq, e->Count, e->Word, e->Time,
                                                    e->Run != 0 ? std::optional(e->Run) : std::nullopt));
            ++nextToSend_;
        }
    }
    if (state && !Publish(s_.options.Prefix + "/state", *state, 0, true))
        return false;
    const std::string topic = s_.options.Prefix + "/event";
    for (const auto& [seq, payload] : batch) {
        int mid = 0;
        if (!Publish(topic, payload, 1, false, &mid))
            return false;
        // An event is recorded only after a successful publish; the send time feeds
        // WatchAcknowledgements.
        inflight_[mid] = {seq, Clock::now()};
    }
    if (missing != 0) {
        // The outbox keeps its events numbered one after the other; should
        // that ever fail, nothing is sent past the hole rather than a wrong event.
        s_.SetStatus(TMqttState::Failed, "the outbox has no event " + std::to_string(missing));
        return false;
    }
    return true;
}

void TMqttSession::Acknowledged(int mid)
{
    // The "offline" message is QoS 1 too, so its acknowledgement arrives here; SayOffline waits
    // for this flag.
    if (mid == offlineMid_)
        offlineAcked_ = true;
    const auto it = inflight_.find(mid);
    if (it == inflight_.end())
        return;
    // Acknowledgements can arrive out of order, so acked_ gathers numbers until they form an
    // unbroken run from the outbox's first event. For example, with the first event 10 and acked_
    // holding {10, 11, 13}, events through 11 are removed, and 13 waits for 12.
    acked_.insert(it->second.Seq);
    inflight_.erase(it);
    // The outbox lets go of its oldest events once they, and all before
    // them, are acknowledged.
    std::lock_guard lock(s_.mutex);
    TOutbox& box = s_.outbox;
    while (!acked_.empty() && *acked_.begin() < box.FirstSeq())
        acked_.erase(acked_.begin()); // dropped from a full outbox meanwhile
    std::uint64_t through = 0;
    for (std::uint64_t expect = box.FirstSeq(); !acked_.empty() && *acked_.begin() == expect; ++expect) {
        through = expect;
        acked_.erase(acked_.begin());
    }
    if (through != 0)
        box.RemoveThrough(through);
}

void TMqttSession::WatchAcknowledgements()
{
    const TMqttOptions& o = s_.options;
    const auto now = Clock::now();
    // oldest starts at now, so with nothing in flight the gap is zero and the state stays
    // Connected.
    Clock::time_point oldest = now;
    for (const auto& [mid, f] : inflight_)
        oldest = std::min(oldest, f.Sent);
    if (now - oldest < o.StallAfter) {
        s_.SetStatus(TMqttState::Connected, ConnectedText());
        return;
    }
    // The stall text is renewed at most once a second, so its seconds count climbs without a
    // status change on every pass.
    if (now - lastStallReport_ < std::chrono::seconds(1))
        return;
    lastStallReport_ = now;
    std::size_t waiting = 0;
    {
        std::lock_guard lock(s_.mutex);
        waiting = s_.outbox.Size();
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - oldest).count();
    s_.SetStatus(TMqttState::Stalled, ConnectedText() + ", but the broker has not acknowledged an event for " +
                                          std::to_string(seconds) + " s; " + std::to_string(waiting) +
                                          " events waiting");
}

void TMqttSession::SayOffline()
{
    // The last events and the state go out first, then "offline"; this waits
    // for the broker at most a second.
    if (!publishFailed_ && SendWaiting() && Publish(statusTopic_, "offline", 1, true, &offlineMid_)) {
        const auto until = Clock::now() + std::chrono::milliseconds(1000);
        // Waits in 100 ms steps for the "offline" acknowledgement and every event acknowledgement;
        // a failing step ends the session without a disconnect.
        while (!(offlineAcked_ && inflight_.empty()) && Clock::now() < until)
            if (Step(std::chrono::milliseconds(100)) != MOSQ_ERR_SUCCESS)
                return;
    }
    // A zero-timeout step gives the DISCONNECT a chance to be written before the handle is
    // destroyed.
    if (mq_.mosquitto_disconnect(m_) == MOSQ_ERR_SUCCESS)
        Step(std::chrono::milliseconds(0));
}

std::string TMqttSession::ConnectedText() const
{
    return "connected to " + s_.options.Host + ":" + std::to_string(s_.options.Port);
}

void TMqttSession::Failed(int rc, int err)
{
    const bool tls = s_.options.Tls;
    // err is the errno the caller read right after the failing call. EPROTO and a lost connection
    // count as TLS failures only when TLS is on.
    if (rc == MOSQ_ERR_EAI)
        s_.SetStatus(TMqttState::HostNotFound, "host not found: " + s_.options.Host);
    else if (rc == MOSQ_ERR_TLS || (tls && rc == MOSQ_ERR_ERRNO && err == EPROTO))
        s_.SetStatus(TMqttState::TlsFailure, "TLS failure: the broker's certificate is not trusted or the "
                                             "secure connection failed");
    else if (rc == MOSQ_ERR_ERRNO)
        s_.SetStatus(TMqttState::Trying, std::generic_category().message(err)); // strerror is not thread-safe
    else if (tls && rc == MOSQ_ERR_CONN_LOST)
        s_.SetStatus(TMqttState::TlsFailure, "TLS failure: the secure connection was closed");
    else
        s_.SetStatus(TMqttState::Trying, mq_.mosquitto_strerror(rc));
}

void TMqttSession::CallFailed(const std::string& call, int rc)
{
    s_.SetStatus(TMqttState::Failed, call + " failed: " + mq_.mosquitto_strerror(rc));
}

void TMqttSession::Refused(int code)
{
    // MQTT 3.1.1 CONNACK codes 4 and 5 both point at the credentials; other codes get the
    // library's own text.
    if (code == 4 || code == 5)
        s_.SetStatus(TMqttState::BadPassword,
                     code == 4 ? "bad user name or password" : "not authorised: bad user name or password");
    else
        s_.SetStatus(TMqttState::Refused, std::string("refused by the broker: ") + mq_.mosquitto_connack_string(code));
}
