/*
 * Runs one worker thread that executes queued tasks in order, and every use of the store happens
 * inside those tasks. Post merges a batch into unwritten_ and tries to write all of it. Flush,
 * Open and Read go through Call, which enqueues a task and blocks the caller until it has run.
 * Problems are stored under the mutex and announced through OnProblem from the worker. The
 * destructor queues the store's release as the last task and waits for the loop to drain.
 */
#include "record/TRecordWriter.h"

#include "record/BatchMerge.h"

#include "platform/threads/ThreadEnd.h"

#include <QtCore/QDir>

#include <future>

TRecordWriter::TRecordWriter(std::unique_ptr<IRecordStore> store)
    : store_(std::move(store))
{
    // The promise is shared with the thread so it outlives this frame; ended_ lets the destructor
    // wait for Run even where the thread itself never returns.
    auto ended = std::make_shared<std::promise<void>>();
    ended_ = ended->get_future();
    thread_ = std::thread([this, ended] {
        Run();
        ended->set_value();
        SleepUntilTheProcessEnds(); // where a thread that used Qt SQL may not end
    });
}

TRecordWriter::~TRecordWriter()
{
    // This task is queued after every earlier one, so pending writes run first and the store is
    // destroyed on its own thread.
    Enqueue([this] { store_.reset(); });
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    ended_.wait();
    if (ThreadsThatUsedQtMayEnd())
        thread_.join();
    else
        thread_.detach();
}

void TRecordWriter::Run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // On quit the loop still takes tasks until the queue is empty, and only then returns.
            wake_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // The task runs outside the lock because tasks call Problem, which takes the same mutex.
        task();
    }
}

void TRecordWriter::Enqueue(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void TRecordWriter::Call(const std::function<void()>& task)
{
    std::promise<void> done;
    // done lives on the caller's stack and stays valid because the caller waits for it; called
    // from the worker thread, this would wait for itself forever.
    Enqueue([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void TRecordWriter::Problem(const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        problems_.push_back(text);
    }
    if (OnProblem)
        OnProblem();
}

std::vector<QString> TRecordWriter::TakeProblems()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(problems_, {});
}

bool TRecordWriter::OpenStore()
{
    if (store_->IsOpen())
        return true;
    if (!store_->Open()) {
        Problem(QStringLiteral("The shift record cannot be kept; counting goes on.\n%1").arg(store_->Problem()));
        return false;
    }
    if (!store_->MovedAside().isEmpty())
        Problem(QStringLiteral("The shift record was damaged. It was moved to %1 and a new one was started.")
                    .arg(QDir::toNativeSeparators(store_->MovedAside())));
    FirstUse(openedOnce_);
    return true;
}

void TRecordWriter::FirstUse(bool& done)
{
    if (done)
        return;
    done = true;
    if (OnFirstUse)
        OnFirstUse();
}

void TRecordWriter::WriteUnwritten()
{
    if (unwritten_.Empty() || !OpenStore())
        return;
    if (!store_->Write(unwritten_)) {
        // A damaged file is moved aside and the batch goes to a new one.
        if (!store_->Damaged() || !store_->Renew() || !store_->Write(unwritten_)) {
            Problem(QStringLiteral("The shift record cannot be written; counting goes on.\n%1").arg(store_->Problem()));
            return;
        }
        Problem(QStringLiteral("The shift record was damaged. It was moved to %1 and a new one was started.")
                    .arg(QDir::toNativeSeparators(store_->MovedAside())));
    }
    // Cleared only after a successful write; on any failure the batch stays and is merged with the
    // next Post.
    unwritten_ = {};
    ++writes_;
    FirstUse(wroteOnce_);
}

void TRecordWriter::Post(TRecordBatch batch)
{
    Enqueue([this, batch = std::move(batch)] {
        MergeBatch(unwritten_, batch);
        WriteUnwritten();
    });
}

bool TRecordWriter::Flush()
{
    bool written = false;
    Call([&] {
        WriteUnwritten(); // what failed before is tried once more
        written = unwritten_.Empty();
    });
    return written;
}

bool TRecordWriter::Open()
{
    bool open = false;
    Call([&] { open = OpenStore(); });
    return open;
}

void TRecordWriter::Read(const std::function<void(IRecordStore*, const TRecordBatch&)>& read)
{
    Call([&] { read(OpenStore() ? store_.get() : nullptr, unwritten_); });
}
