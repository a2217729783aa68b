#include "net/TMqttClient.h"

#include "net/TOutbox.h"

#include "net/MosquittoLibrary.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

const char* StateText(TMqttState state)
{
    switch (state) {
    case TMqttState::Trying: return "trying";
    case TMqttState::Connected: return "connected";
    case TMqttState::BadPassword: return "bad password";
    case TMqttState::TlsFailure: return "TLS failure";
    case TMqttState::HostNotFound: return "host not found";
    case TMqttState::Refused: return "refused";
    case TMqttState::LibraryMissing: return "library missing";
    }
    return "";
}

struct TMqttClient::TShared {
    TShared(TMqttOptions o, std::filesystem::path file, std::size_t capacity)
        : options(std::move(o))
        , outbox(std::move(file), capacity)
    {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            wakeRead = fds[0];
            wakeWrite = fds[1];
        }
    }
    ~TShared()
    {
        if (wakeRead >= 0)
            close(wakeRead);
        if (wakeWrite >= 0)
            close(wakeWrite);
    }

    const TMqttOptions options;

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

    int wakeRead = -1;
    int wakeWrite = -1;

    void Wake() const
    {
        if (wakeWrite >= 0) {
            const char b = 1;
            [[maybe_unused]] const auto n = write(wakeWrite, &b, 1);
        }
    }
    void DrainWake() const
    {
        char buf[64];
        while (wakeRead >= 0 && read(wakeRead, buf, sizeof buf) > 0) {
        }
    }
    bool Stopping() const
    {
        std::lock_guard lock(mutex);
        return stop;
    }
    void SetStatus(TMqttState state, std::string detail)
    {
        TMqttStatus s{state, std::move(detail)};
        {
            std::lock_guard lock(mutex);
            if (status.State == s.State && status.Detail == s.Detail)
                return;
            status = s;
        }
        std::lock_guard lock(sinkMutex);
        if (sink)
            sink(s);
    }
    // Waits up to `ms` or until woken; false when stopping.
    bool Pause(std::chrono::milliseconds ms)
    {
        const auto until = Clock::now() + ms;
        while (!Stopping()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return true;
            pollfd p{wakeRead, POLLIN, 0};
            poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
            DrainWake();
        }
        return false;
    }
};

namespace {

// One connection to the broker, from the attempt to its end.
class TSession {
public:
    TSession(TMqttClient::TShared& s, const TMosquittoLibrary& mq)
        : s_(s)
        , mq_(mq)
    {
    }
    ~TSession()
    {
        if (m_ != nullptr)
            mq_.mosquitto_destroy(m_);
    }

    // Runs one connection; true if the broker accepted it at some point.
    bool Run()
    {
        m_ = mq_.mosquitto_new(nullptr, true, this);
        if (m_ == nullptr) {
            s_.SetStatus(TMqttState::Trying, "out of memory");
            return false;
        }
        const TMqttOptions& o = s_.options;
        mq_.mosquitto_int_option(m_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mq_.mosquitto_connect_callback_set(m_, [](mosquitto*, void* self, int rc) {
            static_cast<TSession*>(self)->connack_ = rc;
        });
        mq_.mosquitto_publish_callback_set(m_, [](mosquitto*, void* self, int mid) {
            static_cast<TSession*>(self)->Acknowledged(mid);
        });
        const std::string statusTopic = o.Prefix + "/status";
        mq_.mosquitto_will_set(m_, statusTopic.c_str(), 7, "offline", 1, true);
        if (!o.User.empty()) {
            const std::string password = o.Password ? o.Password() : std::string();
            mq_.mosquitto_username_pw_set(m_, o.User.c_str(), password.empty() ? nullptr : password.c_str());
        }
        if (o.Tls) {
            int rc = MOSQ_ERR_SUCCESS;
            if (o.CaFile.empty()) {
                rc = mq_.mosquitto_int_option(m_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
            } else {
                rc = mq_.mosquitto_tls_set(m_, o.CaFile.c_str(), nullptr, nullptr, nullptr, nullptr);
                if (rc != MOSQ_ERR_SUCCESS) {
                    s_.SetStatus(TMqttState::TlsFailure, "the CA file cannot be read: " + o.CaFile);
                    return false;
                }
            }
        }

        int rc = mq_.mosquitto_connect(m_, o.Host.c_str(), o.Port, o.KeepAliveSeconds);
        if (rc != MOSQ_ERR_SUCCESS) {
            Failed(rc, errno);
            return false;
        }
        bool accepted = false;
        while (true) {
            const bool stopping = s_.Stopping();
            if (stopping && !accepted)
                return false;
            if (stopping) {
                SayOffline();
                return true;
            }
            rc = Step(1000);
            if (!accepted && connack_ > 0) {
                Refused(connack_);
                return false;
            }
            if (rc != MOSQ_ERR_SUCCESS) {
                if (accepted)
                    s_.SetStatus(TMqttState::Trying, "connection lost");
                else
                    Failed(rc, errno);
                return accepted;
            }
            if (!accepted && connack_ == 0) {
                accepted = true;
                s_.SetStatus(TMqttState::Connected, "connected to " + o.Host + ":" + std::to_string(o.Port));
                Publish(statusTopic, "online", 1, true);
                std::string state;
                {
                    std::lock_guard lock(s_.mutex);
                    if (s_.newState) {
                        s_.lastState = std::move(*s_.newState);
                        s_.newState.reset();
                    }
                    state = s_.lastState;
                    nextToSend_ = s_.outbox.FirstSeq();
                }
                if (!state.empty())
                    Publish(o.Prefix + "/state", state, 0, true);
            }
            if (accepted)
                SendWaiting();
        }
    }

private:
    // One round of the network loop: waits up to `timeoutMs` for the socket or a wake-up.
    int Step(int timeoutMs)
    {
        pollfd p[2]{};
        p[0] = {s_.wakeRead, POLLIN, 0};
        const int sock = mq_.mosquitto_socket(m_);
        nfds_t n = 1;
        if (sock >= 0) {
            p[1] = {sock, static_cast<short>(POLLIN | (mq_.mosquitto_want_write(m_) ? POLLOUT : 0)), 0};
            n = 2;
        }
        if (poll(p, n, timeoutMs) < 0 && errno != EINTR)
            return MOSQ_ERR_ERRNO;
        s_.DrainWake();
        int rc = MOSQ_ERR_SUCCESS;
        if (n == 2 && (p[1].revents & (POLLIN | POLLHUP | POLLERR)))
            rc = mq_.mosquitto_loop_read(m_, 1);
        if (rc == MOSQ_ERR_SUCCESS && n == 2 && (p[1].revents & POLLOUT))
            rc = mq_.mosquitto_loop_write(m_, 1);
        if (rc == MOSQ_ERR_SUCCESS && mq_.mosquitto_want_write(m_))
            rc = mq_.mosquitto_loop_write(m_, 1);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mq_.mosquitto_loop_misc(m_);
        return rc;
    }

    int Publish(const std::string& topic, const std::string& payload, int qos, bool retain)
    {
        int mid = 0;
        mq_.mosquitto_publish(m_, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos, retain);
        return mid;
    }

    void SendWaiting()
    {
        constexpr std::size_t Window = 50;
        std::vector<std::pair<std::uint64_t, std::string>> batch;
        std::optional<std::string> state;
        {
            std::lock_guard lock(s_.mutex);
            if (s_.newState) {
                s_.lastState = std::move(*s_.newState);
                s_.newState.reset();
                state = s_.lastState;
            }
            const TOutbox& box = s_.outbox;
            nextToSend_ = std::max(nextToSend_, box.FirstSeq());
            while (inflight_.size() + batch.size() < Window && nextToSend_ < box.NextSeq()) {
                const TOutboxEvent& e = box.At(static_cast<std::size_t>(nextToSend_ - box.FirstSeq()));
                batch.emplace_back(e.Seq, EventPayload(e.Seq, e.Count, e.Word, e.Time));
                ++nextToSend_;
            }
        }
        if (state)
            Publish(s_.options.Prefix + "/state", *state, 0, true);
        const std::string topic = s_.options.Prefix + "/event";
        for (const auto& [seq, payload] : batch) {
            const int mid = Publish(topic, payload, 1, false);
            inflight_[mid] = seq;
        }
    }

    void Acknowledged(int mid)
    {
        if (mid == offlineMid_)
            offlineAcked_ = true;
        const auto it = inflight_.find(mid);
        if (it == inflight_.end())
            return;
        acked_.insert(it->second);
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

    // The last events and the state go out first, then "offline"; this waits
    // for the broker at most a second.
    void SayOffline()
    {
        SendWaiting();
        offlineMid_ = Publish(s_.options.Prefix + "/status", "offline", 1, true);
        const auto until = Clock::now() + std::chrono::milliseconds(1000);
        while (!(offlineAcked_ && inflight_.empty()) && Clock::now() < until)
            if (Step(100) != MOSQ_ERR_SUCCESS)
                return;
        mq_.mosquitto_disconnect(m_);
        Step(0);
    }

    void Failed(int rc, int err)
    {
        const bool tls = s_.options.Tls;
        if (rc == MOSQ_ERR_EAI)
            s_.SetStatus(TMqttState::HostNotFound, "host not found: " + s_.options.Host);
        else if (rc == MOSQ_ERR_TLS || (tls && rc == MOSQ_ERR_ERRNO && err == EPROTO))
            s_.SetStatus(TMqttState::TlsFailure, "TLS failure: the broker's certificate is not trusted or the "
                                                 "secure connection failed");
        else if (rc == MOSQ_ERR_ERRNO)
            // The text is copied at once. TODO: strerror_r, as the serial backend does: strerror is not
            // thread-safe.
            s_.SetStatus(TMqttState::Trying, std::strerror(err)); // NOLINT(concurrency-mt-unsafe)
        else if (tls && rc == MOSQ_ERR_CONN_LOST)
            s_.SetStatus(TMqttState::TlsFailure, "TLS failure: the secure connection was closed");
        else
            s_.SetStatus(TMqttState::Trying, mq_.mosquitto_strerror(rc));
    }

    void Refused(int code)
    {
        if (code == 4 || code == 5)
            s_.SetStatus(TMqttState::BadPassword,
                         code == 4 ? "bad user name or password" : "not authorised: bad user name or password");
        else
            s_.SetStatus(TMqttState::Refused, std::string("refused by the broker: ") + mq_.mosquitto_connack_string(code));
    }

    TMqttClient::TShared& s_;
    const TMosquittoLibrary& mq_;
    mosquitto* m_ = nullptr;
    int connack_ = -1;
    std::map<int, std::uint64_t> inflight_; // message id -> event seq
    std::set<std::uint64_t> acked_;
    std::uint64_t nextToSend_ = 0;
    int offlineMid_ = -1;
    bool offlineAcked_ = false;
};

void RunClient(const std::shared_ptr<TMqttClient::TShared>& s)
{
    // The library is opened here, off the owner's thread, at the first start.
    std::string why;
    const TMosquittoLibrary* mq = MosquittoLibrary(s->options.Library, why);
    if (mq == nullptr) {
        // Events wait in the outbox until a later start finds the library.
        s->SetStatus(TMqttState::LibraryMissing, "the MQTT library cannot be loaded: " + why);
        while (s->Pause(std::chrono::milliseconds(60000))) {
        }
    }
    int failures = 0;
    while (mq != nullptr && !s->Stopping()) {
        bool accepted = false;
        {
            TSession session(*s, *mq);
            accepted = session.Run();
        }
        if (accepted)
            failures = 0;
        else
            ++failures;
        if (s->Stopping())
            break;
        auto wait = s->options.FirstRetry;
        for (int i = 1; i < failures && wait < s->options.MaxRetry; ++i)
            wait *= 2;
        if (!s->Pause(std::min(wait, s->options.MaxRetry)))
            break;
    }
    std::lock_guard lock(s->mutex);
    s->finished = true;
    s->finishedChanged.notify_all();
}

} // namespace

TMqttClient::TMqttClient(TMqttOptions options, std::filesystem::path outboxFile, std::size_t outboxCapacity)
    : shared_(std::make_shared<TShared>(std::move(options), std::move(outboxFile), outboxCapacity))
{
    shared_->outbox.OnDropped = [this](std::uint64_t n) {
        if (OnDropped)
            OnDropped(n);
    };
}

TMqttClient::~TMqttClient()
{
    {
        std::lock_guard lock(shared_->sinkMutex);
        shared_->sink = nullptr;
    }
    std::unique_lock lock(shared_->mutex);
    shared_->outbox.OnDropped = nullptr;
    if (!started_) {
        return;
    }
    shared_->stop = true;
    shared_->Wake();
    shared_->finishedChanged.wait_for(lock, std::chrono::seconds(2), [&] { return shared_->finished; });
    const bool finished = shared_->finished;
    lock.unlock();
    if (finished)
        thread_.join();
    else
        thread_.detach(); // holds its own reference to the shared state
}

void TMqttClient::Start()
{
    if (started_)
        return;
    {
        std::lock_guard lock(shared_->sinkMutex);
        shared_->sink = OnStatus;
    }
    started_ = true;
    thread_ = std::thread([s = shared_] { RunClient(s); });
}

void TMqttClient::PublishState(std::string payload)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->newState = std::move(payload);
    }
    shared_->Wake();
}

std::uint64_t TMqttClient::AddEvent(std::int32_t count, const std::string& word, const TWallTime& time)
{
    std::uint64_t seq = 0;
    {
        std::lock_guard lock(shared_->mutex);
        seq = shared_->outbox.Append(count, word, time);
    }
    shared_->Wake();
    return seq;
}

std::size_t TMqttClient::Waiting() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->outbox.Size();
}

bool TMqttClient::OutboxHealthy() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->outbox.Healthy();
}

TMqttStatus TMqttClient::Status() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->status;
}
