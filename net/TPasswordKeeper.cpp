/*
 * Runs vault calls one at a time on a detached thread: Post queues a job and starts a thread only
 * when none serves the queue. The TQueue, shared by keeper and thread, lets the thread outlive the
 * keeper.
 */
#include "net/TPasswordKeeper.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct TPasswordKeeper::TQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    bool running = false; // a thread serves the queue
    bool owned = true;    // the keeper still lives
};

namespace {

void Serve(const std::shared_ptr<TPasswordKeeper::TQueue>& q)
{
    std::unique_lock lock(q->mutex);
    while (true) {
        // While the keeper lives, an empty queue keeps the thread waiting. Once the keeper is
        // gone, the thread works through what is left and then ends.
        q->changed.wait(lock, [&] { return !q->jobs.empty() || !q->owned; });
        if (q->jobs.empty()) {
            q->running = false;
            return;
        }
        std::function<void()> job = std::move(q->jobs.front());
        q->jobs.pop_front();
        // Unlocked during the job so that Post, and the destructor, never wait behind a call that
        // hangs.
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace

TPasswordKeeper::TPasswordKeeper(IPasswordVault& vault)
    : vault_(vault)
    , queue_(std::make_shared<TQueue>())
{
}

TPasswordKeeper::~TPasswordKeeper()
{
    std::lock_guard lock(queue_->mutex);
    queue_->owned = false;
    queue_->changed.notify_all();
}

void TPasswordKeeper::Post(std::function<void()> job)
{
    std::lock_guard lock(queue_->mutex);
    queue_->jobs.push_back(std::move(job));
    if (!queue_->running) {
        // Set here under the lock, before the thread starts, so a second Post in the meantime does
        // not start a second thread.
        queue_->running = true;
        std::thread([q = queue_] { Serve(q); }).detach();
    }
    queue_->changed.notify_all();
}

void TPasswordKeeper::Protect(std::string id, std::string password, std::function<void(const std::string& stored)> done)
{
    IPasswordVault& vault = vault_;
    Post([&vault, id = std::move(id), password = std::move(password), done = std::move(done)] {
        const std::string stored = vault.Protect(id, password);
        if (done)
            done(stored);
    });
}

std::optional<std::string> TPasswordKeeper::Reveal(std::string id, std::string stored,
                                                   std::chrono::milliseconds timeout)
{
    struct TAnswer {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<std::string> password;
    };
    // Shared with the job, so an answer that arrives after the caller gave up still has somewhere
    // to go.
    auto answer = std::make_shared<TAnswer>();
    IPasswordVault& vault = vault_;
    Post([&vault, answer, id = std::move(id), stored = std::move(stored)] {
        std::string password = vault.Reveal(id, stored);
        std::lock_guard lock(answer->mutex);
        answer->password = std::move(password);
        answer->ready.notify_all();
    });
    std::unique_lock lock(answer->mutex);
    answer->ready.wait_for(lock, timeout, [&] { return answer->password.has_value(); });
    return answer->password;
}
