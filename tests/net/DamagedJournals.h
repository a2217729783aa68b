#pragma once

// Outbox journals as a crash, a full disk or a hand could leave them, and
// what the outbox is to make of each: the events it can read, in their
// order, numbered from `first` on.

#include <cstdint>
#include <string>
#include <vector>

struct TDamagedJournal {
    const char* Name;
    std::string Content;
    std::vector<std::string> Words; // the events' words, in order
    std::uint64_t First;            // the first event's number after loading
    bool Damaged;                   // whether the outbox reports damage
};

inline std::vector<TDamagedJournal> DamagedJournals()
{
    return {
        {"a line missing",
         "E 1 1 1800000000 3600 w1\nE 2 2 1800000001 3600 w2\nE 4 4 1800000003 3600 w4\n",
         {"w1", "w2", "w4"},
         5,
         true},
        {"a number twice",
         "E 1 1 1800000000 3600 w1\nE 2 2 1800000001 3600 w2\nE 2 3 1800000002 3600 w2b\n",
         {"w1", "w2", "w2b"},
         3,
         true},
        {"a number going back", "N 50\nE 3 3 1800000002 3600 w3\n", {"w3"}, 50, true},
        {"numbers past 2^53",
         "E 1 1 1800000000 3600 w1\nE 99999999999999999999 2 1800000001 3600 w2\n"
         "E 9007199254740993 3 1800000002 3600 w3\n",
         {"w1", "w2", "w3"},
         2,
         true},
        {"the largest 64-bit number next", "N 18446744073709551615\nE 7 7 1800000000 3600 w7\n", {"w7"}, 7, true},
        {"a damaged middle line",
         "E 1 1 1800000000 3600 w1\nE 2 5 17000\nE 3 3 1800000002 3600 w3\n",
         {"w1", "w3"},
         4,
         true},
        {"a foreign middle line",
         "E 1 1 1800000000 3600 w1\n\x01\xff garbage\nE 2 2 1800000001 3600 w2\n",
         {"w1", "w2"},
         1,
         true},
        {"sound, with acknowledgements",
         "N 3\nE 3 3 1800000002 3600 w3\nE 4 4 1800000003 3600 w4\nA 3\n"
         "E 5 5 1800000004 3600 w5 with blanks\n",
         {"w4", "w5 with blanks"},
         4,
         false},
    };
}
