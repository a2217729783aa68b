/*
 * Runs the MQTT client on its own thread: the owner's calls put events into the outbox and the
 * latest state into TShared under its mutex and signal the wake object, while RunClient checks the
 * prefix, loads the library and runs one TMqttSession after another with growing pauses. Nothing
 * runs before Start; the destructor sets stop, wakes the thread and joins it, or detaches it after
 * two seconds.
 */
#include "net/TMqttClient.h"

#include "net/MosquittoLibrary.h"
#include "net/MqttClientShared.h"
#include "net/TMqttSession.h"

#include <algorithm>
#include <random>
#include <thread>

const char* StateText(TMqttState state)
{
    switch (state) {
    case TMqttState::Trying:
        return "trying";
    case TMqttState::Connected:
        return "connected";
    case TMqttState::BadPassword:
        return "bad password";
    case TMqttState::TlsFailure:
        return "TLS failure";
    case TMqttState::HostNotFound:
        return "host not found";
    case TMqttState::Refused:
        return "refused";
    case TMqttState::LibraryMissing:
        return "library missing";
    case TMqttState::BadTopic:
        return "bad topic";
    case TMqttState::Stalled:
        return "waiting";
    case TMqttState::KeyringSilent:
        return "keyring";
    case TMqttState::Failed:
        return "failed";
    }
    return "";
}

bool PassingState(TMqttState state)
{
    // True for these four states, false for the other seven.
    return state == TMqttState::Trying || state == TMqttState::Stalled || state == TMqttState::KeyringSilent ||
           state == TMqttState::Failed;
}

TMqttClient::TShared::TShared(TMqttOptions o, std::filesystem::path file, std::size_t capacity, std::uint64_t runId)
    : options(std::move(o))
    , run(runId)
    , outbox(std::move(file), capacity, options.SeqUsedThrough)
{
}

bool TMqttClient::TShared::Stopping() const
{
    std::lock_guard lock(mutex);
    return stop;
}

void TMqttClient::TShared::SetStatus(TMqttState state, std::string detail)
{
    TMqttStatus s{state, std::move(detail)};
    {
        std::lock_guard lock(mutex);
        // An unchanged status is not reported again, so the sink sees only changes.
        if (status.State == s.State && status.Detail == s.Detail)
            return;
        status = s;
    }
    // The sink runs after mutex is released, so it can call Status without deadlock; sinkMutex
    // lets the destructor wait until a running callback returns.
    std::lock_guard lock(sinkMutex);
    if (sink)
        sink(s);
}

bool TMqttClient::TShared::Pause(std::chrono::milliseconds wait)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!Stopping()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        // Each wait lasts at most a second, so Stopping is checked again at least that often even
        // without a signal.
        wake.Wait(-1, false, std::min(left, std::chrono::milliseconds(1000)));
    }
    return false;
}

namespace {

// Waits, without publishing, until the client stops: the events wait in the outbox.
void IdleUntilStopped(TMqttClient::TShared& s)
{
    while (s.Pause(std::chrono::milliseconds(60000))) {
    }
}

void RunClient(const std::shared_ptr<TMqttClient::TShared>& s)
{
    const std::string problem = TopicPrefixProblem(s->options.Prefix);
    const TMosquittoLibrary* mq = nullptr;
    // On both failing paths mq stays null, so after the idle wait the session loop is skipped.
    if (!problem.empty()) {
        // Never another topic in its place: no dashboard would look there.
        s->SetStatus(TMqttState::BadTopic, "the topic prefix " + problem + ": nothing is published");
        IdleUntilStopped(*s);
    } else {
        // The library is opened here, off the owner's thread, at the first start.
        std::string why;
        mq = MosquittoLibrary(s->options.Library, why);
        if (mq == nullptr) {
            // Events wait in the outbox until a later start finds the library.
            s->SetStatus(TMqttState::LibraryMissing, "the MQTT library cannot be loaded: " + why);
            IdleUntilStopped(*s);
        }
    }
    int failures = 0;
    while (mq != nullptr && !s->Stopping()) {
        bool accepted = false;
        {
            TMqttSession session(*s, *mq);
            accepted = session.Run();
        }
        if (accepted)
            failures = 0;
        else
            ++failures;
        if (s->Stopping())
            break;
        auto wait = s->options.FirstRetry;
        // Each failure after the first doubles the pause, capped at MaxRetry: with FirstRetry 1 s,
        // three failures in a row wait 1, 2 and 4 s; an accepted session resets the count, giving
        // FirstRetry.
        for (int i = 1; i < failures && wait < s->options.MaxRetry; ++i)
            wait *= 2;
        if (!s->Pause(std::min(wait, s->options.MaxRetry)))
            break;
    }
    // finished is set under mutex and notified so the destructor's wait_for sees it.
    std::lock_guard lock(s->mutex);
    s->finished = true;
    s->finishedChanged.notify_all();
}

// A random identity, never 0 (which stands for none).
std::uint64_t NewRunId()
{
    std::random_device random;
    std::uint64_t id = 0;
    while (id == 0)
        id = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    return id;
}

} // namespace

TMqttClient::TMqttClient(TMqttOptions options, std::filesystem::path outboxFile, std::size_t outboxCapacity)
    : shared_(std::make_shared<TShared>(std::move(options), std::move(outboxFile), outboxCapacity, NewRunId()))
{
    // The lambda reads OnDropped at each call; the destructor clears this hook before the thread
    // can outlive the client.
    shared_->outbox.OnDropped = [this](std::uint64_t n) {
        if (OnDropped)
            OnDropped(n);
    };
}

TMqttClient::~TMqttClient()
{
    {
        std::lock_guard lock(shared_->sinkMutex);
        // Cleared first, under sinkMutex, so no OnStatus call starts after this and a running one
        // finishes before destruction goes on.
        shared_->sink = nullptr;
    }
    std::unique_lock lock(shared_->mutex);
    shared_->outbox.OnDropped = nullptr;
    if (!started_) {
        return;
    }
    shared_->stop = true;
    shared_->wake.Signal();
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
        // The sink is a copy of OnStatus taken now; a later change to OnStatus does not reach the
        // thread.
        shared_->sink = OnStatus;
    }
    started_ = true;
    thread_ = std::thread([s = shared_] { RunClient(s); });
}

void TMqttClient::PublishState(std::string payload)
{
    {
        std::lock_guard lock(shared_->mutex);
        // Only the newest state is kept; an unsent earlier one is replaced.
        shared_->newState = std::move(payload);
    }
    shared_->wake.Signal();
}

std::uint64_t TMqttClient::AddEvent(std::int32_t count, const std::string& word, const TWallTime& time)
{
    std::uint64_t seq = 0;
    {
        // Held until the number is kept somewhere, or the event carries the
        // run: the network thread sends nothing before that.
        std::lock_guard lock(shared_->mutex);
        TOutbox& box = shared_->outbox;
        seq = box.Append(count, word, time);
        // OnKeepMark is called with mutex held, so it must not call the client's locking methods
        // such as Waiting or Status.
        if (!box.LastKept() && !(OnKeepMark && OnKeepMark(box.HighestSeq())))
            box.SetNewestRun(shared_->run);
    }
    shared_->wake.Signal();
    return seq;
}

std::size_t TMqttClient::Waiting() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->outbox.Size();
}

std::uint64_t TMqttClient::HighestSeq() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->outbox.HighestSeq();
}

std::string TMqttClient::OutboxDamage() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->outbox.Damage();
}

std::uint64_t TMqttClient::Run() const
{
    // No lock: run is const and set before the thread starts.
    return shared_->run;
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
