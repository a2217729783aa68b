#pragma once

#include <cstdint>
#include <optional>

// The rule that turns a change of the serial line into a piece: a DSR event
// counts only when the modem status word differs from the last one, when the
// DSR edge is that of the edge mode (0: DSR turning on, 1: DSR turning off,
// anything else: none), and, with a debounce time, when it is no chatter of
// the contact. Qt-free; the main window asks it at every DSR event.
class TEdgeRule {
public:
    // A status word that no modem status takes: the next event always counts
    // as a change.
    static constexpr std::uint32_t NoStatus = 0x55555555u;

    // The line's status word `M` as it stood at `tick` (a DSR event), with
    // the edge mode and the debounce time in milliseconds (0 off): true when
    // it makes a piece.
    bool Take(std::uint32_t M, std::uint32_t tick, std::int32_t edgeMode, std::int32_t debounceMs);

    // Forgets the last status word: the next event counts as a change, as
    // after a start.
    void ForgetStatus() { LastModemStatus = NoStatus; }

    // The status word of the last DSR event.
    std::uint32_t LastModemStatus = NoStatus;
    // The tick of the last counted DSR edge, and of the last one the other way.
    std::optional<std::uint32_t> FLastCountedEdge;
    std::optional<std::uint32_t> FLastReleaseEdge;
};
