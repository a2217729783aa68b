#pragma once

#include "record/BatchMerge.h"
#include "record/IRecordStore.h"

#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

// A record in memory whose writes can be held, to see who waits for them.
// A write on the thread that made the store (the test's, the window's) is
// never held: it is noted, so that a test fails instead of waiting for ever.
class TBlockingStore final : public IRecordStore {
public:
    // Writes wait until Release.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Waits until a write is held (a condition, no timing); false if one
    // ran on the maker's thread instead.
    bool WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return holding_ || onMakersThread_; });
        return holding_;
    }
    // A write ran on the thread that made the store.
    bool WroteOnMakersThread() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return onMakersThread_;
    }
    TRecordBatch Stored() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return stored_;
    }

    bool Open() override { return open_ = true; }
    bool IsOpen() const override { return open_; }
    bool Write(const TRecordBatch& batch) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (std::this_thread::get_id() == maker_)
            onMakersThread_ = true;
        else {
            holding_ = held_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_; });
            holding_ = false;
        }
        MergeBatch(stored_, batch);
        return true;
    }
    std::vector<TMinuteRecord> Minutes(std::int64_t from, std::int64_t to) override
    {
        std::vector<TMinuteRecord> rows;
        AddMinutes(rows, Stored().Minutes, from, to);
        return rows;
    }
    std::vector<TStoppageRecord> Stoppages(std::int64_t from, std::int64_t to) override
    {
        std::vector<TStoppageRecord> rows;
        AddSpans(rows, Stored().Stoppages, from, to);
        return rows;
    }
    std::vector<TLossRecord> Losses(std::int64_t from, std::int64_t to) override
    {
        std::vector<TLossRecord> rows;
        AddSpans(rows, Stored().Losses, from, to);
        return rows;
    }
    std::vector<TEventRecord> Events(std::int64_t, std::int64_t) override { return Stored().Events; }
    bool Damaged() const override { return false; }
    bool Renew() override { return false; }
    const QString& Problem() const override { return none_; }
    const QString& MovedAside() const override { return none_; }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    const std::thread::id maker_ = std::this_thread::get_id();
    bool held_ = false;
    bool holding_ = false;
    bool onMakersThread_ = false;
    bool open_ = false;
    TRecordBatch stored_;
    const QString none_;
};
