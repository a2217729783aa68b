/*
 * Keeps a ring of the last ten intervals between pulses; AddPulse writes the ring, Sum counts and
 * adds up its non-zero slots, and Rate turns that count and sum into a rate.
 */
#include "counting/TRateEstimator.h"

void TRateEstimator::ClearRing()
{
    FIntervals_.fill(0);
    FIntervalIndex_ = 0;
}

bool TRateEstimator::AddPulse(std::uint32_t T)
{
    // A last tick of 0 means no pulse is known, so a pulse taken at tick 0 also starts a new run.
    if (FLastPulseTick == 0) {
        FLastPulseTick = T;
        return false;
    }
    const std::uint32_t D = T - FLastPulseTick; // wraps with the tick counter
    FLastPulseTick = T;
    FIntervalIndex_ = (FIntervalIndex_ + 1) % RingSize;
    FIntervals_[static_cast<std::size_t>(FIntervalIndex_)] = D;
    return true;
}

TRateEstimator::Samples TRateEstimator::Sum() const
{
    Samples s;
    for (std::uint32_t d : FIntervals_) {
        if (d != 0) {
            ++s.n;
            s.S += d;
        }
    }
    return s;
}

float TRateEstimator::Rate(std::int32_t multiplier, Samples s)
{
    if (s.S == 0)
        return 0.0f;
    // Example: multiplier 60000, n = 10 and S = 5000 give 600000 / 5000 = 120.
    const std::int64_t product = static_cast<std::int64_t>(multiplier) * static_cast<std::int64_t>(s.n);
    return static_cast<float>(static_cast<long double>(product) / static_cast<long double>(s.S));
}
