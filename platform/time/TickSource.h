#pragma once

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
class TSystemTickSource final : public ITickSource {
public:
    std::uint32_t GetTickCount() override;
};

// The process-wide tick source; tests may put a fake in its place.
ITickSource& Ticks();
void SetTicks(ITickSource* source); // nullptr restores the system's
