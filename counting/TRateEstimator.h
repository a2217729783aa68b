#pragma once

#include <array>
#include <cstdint>

// The last ten intervals between counted pulses and the rate made from them.
// A slot of 0 is empty, whether it was cleared or filled with an interval of
// 0 ms (two pulses within one step of the tick counter).
class TRateEstimator {
public:
    static constexpr int RingSize = 10;

    struct Samples {
        std::uint32_t n = 0; // non-zero slots
        std::uint32_t S = 0; // their sum, unsigned 32-bit
    };

    // Clears the ring (all slots 0, index 0). The last pulse tick stays.
    void ClearRing();
    // Forgets the last pulse, so that the next pulse starts a new run.
    void ForgetLastPulse() { FLastPulseTick = 0; }

    // Records a counted pulse at tick T. Returns false for the first pulse of a
    // run (no interval yet), true when an interval went into the ring.
    bool AddPulse(std::uint32_t T);

    Samples Sum() const;

    // multiplier * n / S. The product is formed in 64 bits, so that no
    // multiplier overflows it, and divided in extended precision; the result
    // is rounded once to a 32-bit float.
    static float Rate(std::int32_t multiplier, Samples s);

    const std::array<std::uint32_t, RingSize>& FIntervals() const { return FIntervals_; }
    int FIntervalIndex() const { return FIntervalIndex_; }
    std::uint32_t LastPulseTick() const { return FLastPulseTick; }

private:
    std::array<std::uint32_t, RingSize> FIntervals_{};
    int FIntervalIndex_ = 0;
    std::uint32_t FLastPulseTick = 0;
};
