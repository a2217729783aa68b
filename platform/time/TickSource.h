#pragma once

#include <atomic>
#include <cstdint>

// The system's 32-bit millisecond tick count. Only differences are meaningful;
// they are taken in unsigned 32-bit arithmetic and survive the wrap-around.
class ITickSource {
public:
    virtual ~ITickSource() = default;
    virtual std::uint32_t GetTickCount() = 0;
};

// Milliseconds of the monotonic clock, truncated to 32 bits (GetTickCount on
// Windows).
class SystemTickSource final : public ITickSource {
public:
    std::uint32_t GetTickCount() override;
};

// A tick count that moves only when told to; for tests and benchmarks. A
// port's watcher reads it on its own thread.
class FakeTickSource final : public ITickSource {
public:
    explicit FakeTickSource(std::uint32_t start = 1000) : now_(start) {}
    std::uint32_t GetTickCount() override { return now_.load(); }
    void Set(std::uint32_t t) { now_.store(t); }
    void Advance(std::uint32_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<std::uint32_t> now_;
};

// The process-wide tick source; tests may put a fake in its place.
ITickSource& Ticks();
void SetTicks(ITickSource* source); // nullptr restores the system's
