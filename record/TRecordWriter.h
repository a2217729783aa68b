#pragma once

#include "record/IRecordStore.h"

#include <QtCore/QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The record's own thread: the store is opened, written and read there, one
// task after another, so that counting never waits for the disk. A batch that
// cannot be written stays with the thread and goes with the next one; it is
// read with what is stored. The store is used on this thread alone (an SQL
// connection belongs to the thread that opened it).
class TRecordWriter {
public:
    explicit TRecordWriter(std::unique_ptr<IRecordStore> store);
    // Does what is queued, closes the store on its thread and ends the thread.
    ~TRecordWriter();
    TRecordWriter(const TRecordWriter&) = delete;
    TRecordWriter& operator=(const TRecordWriter&) = delete;

    // Hands a batch over and returns at once.
    void Post(TRecordBatch batch);
    // Waits until everything handed over is written or has failed, trying
    // once more what failed before; true if nothing is left unwritten.
    bool Flush();
    // Opens the store unless it is open, and waits; false if it cannot be.
    bool Open();
    // Runs `read` on the thread and waits for it: with the store (null if it
    // cannot be opened) and what was handed over but is not written yet.
    void Read(const std::function<void(IRecordStore* store, const TRecordBatch& unwritten)>& read);

    // Batches that reached the disk.
    int Writes() const { return writes_.load(); }
    // What the user should hear of since the last call, oldest first.
    std::vector<QString> TakeProblems();

    // Called on the record's thread when there is a problem to take.
    std::function<void()> OnProblem;
    // Called on the record's thread when the store was first opened and
    // when the first batch is on the disk: the first uses of its libraries.
    std::function<void()> OnFirstUse;

private:
    void Run();
    void Enqueue(std::function<void()> task);
    // Runs `task` on the thread and waits for it.
    void Call(const std::function<void()>& task);
    bool OpenStore();
    void WriteUnwritten();
    void Problem(const QString& text);
    void FirstUse(bool& done);

    std::unique_ptr<IRecordStore> store_; // used on the thread alone
    TRecordBatch unwritten_;              // likewise
    bool openedOnce_ = false;             // likewise
    bool wroteOnce_ = false;              // likewise
    std::atomic<int> writes_{0};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::vector<QString> problems_;
    bool quit_ = false;
    std::future<void> ended_; // the thread's work is done
    std::thread thread_;
};
