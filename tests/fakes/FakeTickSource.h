#pragma once

#include "platform/time/TickSource.h"

#include <atomic>
#include <cstdint>

// A tick count that moves only when told to; for tests and benchmarks. A
// port's watcher reads it on its own thread.
class FakeTickSource final : public ITickSource {
public:
    explicit FakeTickSource(std::uint32_t start = 1000)
        : now_(start)
    {
    }
    std::uint32_t GetTickCount() override { return now_.load(); }
    void Set(std::uint32_t t) { now_.store(t); }
    void Advance(std::uint32_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<std::uint32_t> now_;
};
