#ifdef __linux__

#include "tests/app/FormMainFixture.h"

#include "comms/TComPort.h"
#include "platform/serial/TPosixSerialPorts.h"
#include "tests/fakes/FakePosixSerialSys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Sys = TFakePosixSerialSys;

// The window on the POSIX serial backend over faked system calls: a driver
// with transition counters, and a watcher that reads the line as late as a
// busy machine lets it.
class PosixDebounceTest : public FormMainTest {
protected:
    void SetUp() override
    {
        FormMainTest::SetUp();
        sys.AddTty(com1);
        SetSerialPorts(&posix);
    }

    // DSR takes `levels` one after the other at the present tick, and the
    // watcher reads the line `late` ms later; then it waits again.
    void Wake(const std::vector<bool>& levels, std::uint32_t late)
    {
        std::size_t timed = 0;
        int reads = 0;
        sys.WaitFor([&](Sys& s) {
            timed = s.timedPolls.size();
            reads = s.LineReadsLocked();
            return true;
        });
        sys.Change(com1, [&](TFakeTty& t) {
            for (const bool on : levels) {
                t.lines = on ? TIOCM_DSR : 0;
                ++t.counts.dsr;
            }
            ticks.Advance(late);
        });
        ASSERT_TRUE(sys.WaitFor([&](Sys& s) {
            return (s.modemWaiters == 1 && s.LineReadsLocked() > reads) ||
                   (s.timedPollers == 1 && s.timedPolls.size() > timed);
        }));
    }

    // Time passes; a watcher that waits for a moment wakes then.
    void Elapse(std::uint32_t ms)
    {
        std::size_t timed = 0;
        sys.WaitFor([&](Sys& s) {
            timed = s.timedPolls.size();
            return true;
        });
        sys.Change(com1, [&](TFakeTty&) { ticks.Advance(ms); });
        ASSERT_TRUE(sys.WaitFor(
            [&](Sys& s) { return s.modemWaiters == 1 || (s.timedPollers == 1 && s.timedPolls.size() > timed); }));
    }

    Sys sys;
    TPosixSerialPorts posix{sys, TSerialPortMap()};
    const std::string com1 = "/dev/ttyS0";
};

// The debounce table replayed with a watcher that wakes late: each closure
// chatters (off and on again), the watcher reads some of its changes more
// than the debounce time after the first, and every closure counts once.
TEST_F(PosixDebounceTest, EachClosureCountsOnceHoweverLateTheWatcherWakes)
{
    struct TWake {
        std::vector<bool> levels;
        std::uint32_t late;
    };
    // Each wake: the levels DSR takes at the present tick, and how much later
    // the watcher reads them (time goes on by as much before the next wake).
    const struct {
        const char* what;
        std::vector<TWake> closure; // then the line is released for good
        std::uint32_t held;         // ms from the end of the chatter to the release
    } rows[] = {
        {"chatter read at once", {{{true, false, true, false, true}, 0}}, 50},
        {"a wake 15 ms late after the first bounce", {{{true}, 0}, {{false}, 0}, {{true, false, true}, 15}}, 50},
        {"late wakes within the chatter", {{{true}, 0}, {{false, true}, 4}, {{false, true}, 30}}, 50},
        {"the release read late with the chatter", {{{true, false, true, false, true, false}, 200}}, 0},
        {"a pulse shorter than the debounce time", {{{true}, 0}, {{false}, 3}}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        settings.Keys["\\Software\\count"]["Port"] = std::int32_t{1};
        settings.Keys["\\Software\\count"]["Debounce"] = std::int32_t{10};
        TFormMain& f = Make();
        ASSERT_TRUE(f.ComPort->Connected());
        EXPECT_EQ(f.ComPort->SettleTime(), 10u);
        ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.modemWaiters == 1; }));
        f.cmd_StartStopClick();
        const std::int32_t before = f.Count();
        constexpr int closures = 3;
        for (int i = 0; i < closures; ++i) {
            for (const TWake& wake : row.closure)
                Wake(wake.levels, wake.late);
            Elapse(row.held);
            if (sys.Tty(com1).lines & TIOCM_DSR)
                Wake({false}, 0);
            Elapse(20);
            Elapse(80); // the next piece comes well after the debounce time
        }
        EXPECT_TRUE(PumpUntil([&] { return f.Count() - before >= closures; }, 2000));
        PumpUntil([] { return false; }, 100); // nothing more comes
        EXPECT_EQ(f.Count() - before, closures);
        form.reset();
        sys.Change(com1, [](TFakeTty& t) { t.lines = 0; });
    }
}

// The reading that ends the settling of a release comes late, when the next
// closure has begun: that closure's first change starts a settling of its
// own, which its chatter joins, and it counts once.
TEST_F(PosixDebounceTest, AClosureCaughtByTheLateEndOfAReleaseCountsOnce)
{
    settings.Keys["\\Software\\count"]["Port"] = std::int32_t{1};
    settings.Keys["\\Software\\count"]["Debounce"] = std::int32_t{10};
    TFormMain& f = Make();
    ASSERT_TRUE(sys.WaitFor([](Sys& s) { return s.modemWaiters == 1; }));
    f.cmd_StartStopClick();
    const std::int32_t before = f.Count();
    Wake({true, false, true, false, true}, 0);
    Elapse(20);
    constexpr int closures = 4;
    for (int i = 1; i < closures; ++i) {
        Elapse(30);
        Wake({false}, 0);                    // the release
        Wake({true}, 12);                    // the next closure, read with the release's late end
        Wake({false, true, false, true}, 0); // its chatter
        Elapse(20);
    }
    EXPECT_TRUE(PumpUntil([&] { return f.Count() - before >= closures; }, 2000));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(f.Count() - before, closures);
}

} // namespace

#endif
