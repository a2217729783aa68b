/*
 * Tests TEdgeRule, which takes modem status words with their ticks and says which of them count as
 * a piece. A piece is counted only for a changed word whose DSR edge matches the edge mode: mode 0
 * counts changes to on, mode 1 changes to off, and mode 2 counts nothing. With a debounce D in
 * ticks, no edge counts within D ticks of the last counted one.
 */
#include "counting/TEdgeRule.h"

#include "platform/serial/SerialDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

// DSR levels at ticks, one event each, as a port's watcher takes them from a
// contact that starts open: how many make a piece.
TEST(TEdgeRule, Table)
{
    struct Row {
        const char* what;
        std::int32_t edgeMode;
        std::int32_t debounce;
        std::vector<std::pair<bool, std::uint32_t>> levels;
        int counted;
    };
    const std::uint32_t t = 300000;
    // With D = 5, an edge at t counts and blocks the next one until t + 5. The rows whose bounces
    // all fall in one tick after D show debounce still trimming them: 2 counted, against 3 without
    // it.
    const Row rows[] = {
        {"edge mode 0: each change to on", 0, 0, {{true, t}, {false, t + 50}, {true, t + 100}, {false, t + 150}}, 2},
        {"edge mode 1: each change to off", 1, 0, {{true, t}, {false, t + 50}, {true, t + 100}, {false, t + 150}}, 2},
        {"another edge mode: nothing", 2, 0, {{true, t}, {false, t + 50}, {true, t + 100}}, 0},
        {"the same status word again counts nothing", 0, 0, {{true, t}, {true, t + 50}, {true, t + 100}}, 1},
        {"no debounce: every closure of a chattering contact counts",
         0,
         0,
         {{true, t}, {false, t + 1}, {true, t + 2}, {false, t + 3}, {true, t + 4}},
         3},
        {"chatter shorter than D counts once",
         0,
         5,
         {{true, t}, {false, t + 1}, {true, t + 2}, {false, t + 3}, {true, t + 4}, {false, t + 40}},
         1},
        {"a second closure just after D counts", 0, 5, {{true, t}, {false, t + 2}, {true, t + 5}}, 2},
        {"a second closure just before D does not", 0, 5, {{true, t}, {false, t + 2}, {true, t + 4}}, 1},
        {"bounces taken late, after D, with their release in the same millisecond",
         0,
         10,
         {{true, t}, {false, t + 12}, {true, t + 12}, {false, t + 12}, {true, t + 12}, {false, t + 30}, {true, t + 31}},
         2},
        {"the same without debounce: every closure",
         0,
         0,
         {{true, t}, {false, t + 12}, {true, t + 12}, {false, t + 12}, {true, t + 12}},
         3},
        {"over the tick counter's wrap",
         0,
         10,
         {{true, 0xFFFFFFFAu}, {false, 0xFFFFFFFCu}, {true, 2}, {false, 3}, {true, 4}},
         2},
        {"two changes within one tick without debounce", 0, 0, {{true, t}, {false, t}, {true, t}}, 2},
        {"debounce in edge mode 1",
         1,
         5,
         {{true, t}, {false, t + 1}, {true, t + 2}, {false, t + 3}, {true, t + 9}, {false, t + 10}},
         2},
    };
    // Ticks are unsigned, so over the wrap 2 - 0xFFFFFFFA is 8 ticks, under D = 10, while 4 is 10
    // ticks on and counts.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TEdgeRule rule;
        int counted = 0;
        for (const auto& [on, tick] : row.levels)
            counted += rule.Take(on ? MS_DSR_ON : 0u, tick, row.edgeMode, row.debounce) ? 1 : 0;
        EXPECT_EQ(counted, row.counted);
    }
}

// The first event counts as a change whatever the line says, and again once
// the last status word is forgotten (a port found again).
TEST(TEdgeRule, AForgottenStatusWordCountsAsAChange)
{
    TEdgeRule rule;
    EXPECT_EQ(rule.LastModemStatus, 0x55555555u);
    // The first Take counts whatever the level, and the same word again is no change.
    EXPECT_TRUE(rule.Take(MS_DSR_ON, 10, 0, 0));
    EXPECT_FALSE(rule.Take(MS_DSR_ON, 20, 0, 0));
    EXPECT_EQ(rule.LastModemStatus, MS_DSR_ON);
    // ForgetStatus makes the next word a change again, and the counted edge moves to its tick, 30.
    rule.ForgetStatus();
    EXPECT_TRUE(rule.Take(MS_DSR_ON, 30, 0, 0));
    EXPECT_EQ(rule.FLastCountedEdge, 30u);
}
