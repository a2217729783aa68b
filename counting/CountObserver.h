#pragma once

#include <cstdint>
#include <string>

// The zone the gauge's rate lies in; None while the gauge shows no zones.
enum class TRateZone { None, Low, Ok, High };

// What the counting window tells the rest of the program. Every call comes on
// the user-interface thread, in the order things happened, after the window
// has done its own part (count shown, protocol line written). An observer
// must not call back into the window from inside a call.
class ICountObserver {
public:
    virtual ~ICountObserver() = default;

    // A piece was counted: the new count and the 32-bit millisecond tick of
    // its pulse.
    virtual void OnPiece(std::int32_t count, std::uint32_t tick) { (void)count, (void)tick; }
    // A run started or stopped, at the given count.
    virtual void OnRunChanged(bool running, std::int32_t count) { (void)running, (void)count; }
    // The count was set other than by a piece: read at start-up, or reset.
    virtual void OnCountSet(std::int32_t count) { (void)count; }
    // The gauge's rate and its zone changed.
    virtual void OnRateChanged(double rate, TRateZone zone) { (void)rate, (void)zone; }
    // An event went to the protocol (whether or not the file took the line):
    // the protocol's word and the count the line carries.
    virtual void OnEvent(const std::string& word, std::int32_t count) { (void)word, (void)count; }
    // The chosen port was lost (its device went away: true), or it is back or
    // no longer chosen (false). Told on joining too while it is lost.
    virtual void OnPortLost(bool lost) { (void)lost; }
};
