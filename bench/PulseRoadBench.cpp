#include "app/mainwindow/TFormMain.h"
#include "app/mainwindow/TMenuItem.h"
#include "app/mainwindow/TPanel.h"
#include "bench/BenchSummary.h"
#include "comms/TComPort.h"
#include "gauge/TAnalogMeter.h"
#include "tests/fakes/FakeSerialDevice.h"
#include "platform/serial/TPosixSerialPorts.h"
#include "platform/time/TickSource.h"
#include "tests/app/FakePlatform.h"
#include "tests/fakes/FakePosixSerialSys.h"
#ifdef PIECECOUNT_RECORD
#include "app/TRecordLink.h"
#include "app/recordmodule/TRecordModule.h"
#endif

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

// The road of a pulse: a device changes DSR, the port's watcher takes the
// change, the main window counts it, shows the count and moves the gauge.
//
// - BM_PulseRoad: a fake device pushes pulses as fast as it can, without
//   waiting for anything; the figure is how many pulses per second reach the
//   count, and whether all of them do. Floor: the same device and port with a
//   DSR handler that does nothing (BM_PulseHandOverFloor).
// - BM_PulseRoadDelay/<rate>: pulses at a steady rate; the delay from each
//   change to the first paint of the count panel that shows it.
// - BM_PulsesLostBusy/<rate>/<counters>: the POSIX backend over emulated
//   system calls (TIOCMIWAIT, TIOCMGET and, with counters, TIOCGICOUNT) while
//   two other processes keep both cores busy; the pulses that never reach
//   the count.

namespace {

using TClock = std::chrono::steady_clock;
// Pulses of the flood run; PIECECOUNT_BENCH_PULSES overrides the number.
const int kPulses = [] {
    const int n = qEnvironmentVariableIntValue("PIECECOUNT_BENCH_PULSES");
    return n > 0 ? n : 20000;
}();

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Micro(TClock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// A tick about 1 s on per pulse, varying: a rate near 3600 pieces per hour
// that changes with every pulse.
std::uint32_t PulseTick(int i)
{
    return 100000u + static_cast<std::uint32_t>(i) * 1000u + (i * 37u) % 200u;
}

// Runs the user-interface thread's events until `done` holds or nothing has
// moved for `quietMs` after `deviceDone`.
void PumpUntilDone(const std::function<bool()>& done, const std::atomic<bool>& deviceDone,
                   const std::function<int()>& progress, int quietMs = 2000)
{
    int last = progress();
    QDeadlineTimer quiet(quietMs);
    QTimer tick; // wakes the loop now and then; events wake it at once
    tick.start(20);
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const int now = progress();
        if (now != last || !deviceDone) {
            last = now;
            quiet.setRemainingTime(quietMs);
        } else if (quiet.hasExpired()) {
            return;
        }
    }
}

// Sleeps until `t` on the device's thread.
void SleepUntil(TClock::time_point t)
{
    std::this_thread::sleep_until(t);
}

// Notes when the count panel paints, and which count it shows.
class TPaintWatch final : public QObject {
public:
    explicit TPaintWatch(TPanel* panel)
        : panel_(panel)
    {
        panel->installEventFilter(this);
    }
    std::vector<std::pair<TClock::time_point, int>> Shown;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            Shown.emplace_back(TClock::now(), panel_->Caption().toInt());
        return false;
    }

private:
    TPanel* panel_;
};

// The main window on fakes: settings in memory, the protocol file in a
// folder of its own, no sound, no shell; COM1 chosen as the input, counting.
// `ports` replaces the fake serial ports when given; with `recording` the
// shift record observes the window, its file in the rig's folder.
class TRoadRig : public TFakePlatform {
public:
    explicit TRoadRig(ISerialPorts* other = nullptr, bool recording = false)
    {
        line = ports.Add("COM1");
        if (other)
            SetSerialPorts(other);
        settings.Keys["\\Software\\count"]["Port"] = std::int32_t{1};
        form = MakeForm();
#ifdef PIECECOUNT_RECORD
        if (recording)
            record = std::make_unique<TRecordLink>(*form, [this](QString&) { return &recordModule; },
                                                   QString::fromStdString((dir.Path() / "count.sqlite").string()),
                                                   SystemUtcMs, QTimeZone::systemTimeZone(), [](const QString&){});
#else
        (void)recording;
#endif
        form->show();
        QCoreApplication::processEvents();
        form->cmd_StartStopClick();
        QCoreApplication::processEvents();
    }
    ~TRoadRig()
    {
#ifdef PIECECOUNT_RECORD
        record.reset();
#endif
        form.reset();
    }
    bool Ready() const
    {
        return form->ComPort->Connected() && form->RunState() == 1;
    }

    std::shared_ptr<TFakeSerialLine> line;
    std::unique_ptr<TFormMain> form;
#ifdef PIECECOUNT_RECORD
    TRecordModule recordModule;
    std::unique_ptr<TRecordLink> record;
#endif
};

void ReportFlood(benchmark::State& state, double seconds, double cpu, int counted)
{
    state.SetIterationTime(seconds);
    state.counters["pulses_per_s"] = counted / seconds;
    state.counters["lost"] = kPulses - counted;
    state.counters["cpu_us_per_pulse"] = cpu * 1e6 / kPulses;
}

// Pushes kPulses pulses as fast as the fake takes them; returns at once.
std::thread Flood(TFakeSerialLine& line, std::atomic<bool>& done)
{
    return std::thread([&line, &done] {
        line.WaitForWatcher();
        for (int i = 0; i < kPulses; ++i) {
            line.SetModemStatusAt(MS_DSR_ON, PulseTick(i));
            line.SetModemStatusAt(0, PulseTick(i) + 100);
        }
        done = true;
    });
}

// ---- the whole road, flooded ---------------------------------------------

void RunFlood(benchmark::State& state, bool recording)
{
    for (auto _ : state) {
        TRoadRig rig(nullptr, recording);
        if (!rig.Ready()) {
            state.SkipWithError("the main window did not open the fake port or did not start");
            return;
        }
        const int before = rig.form->Count();
        std::atomic<bool> done{false};
        const double cpu0 = CpuSeconds();
        const auto t0 = TClock::now();
        std::thread device = Flood(*rig.line, done);
        auto counted = [&] { return rig.form->Count() - before; };
        PumpUntilDone([&] { return counted() >= kPulses; }, done, counted);
        const auto t1 = TClock::now();
        const double cpu = CpuSeconds() - cpu0;
        device.join();
        state.counters["gauge_value"] = rig.form->AnalogMeter1->Value();
        ReportFlood(state, std::chrono::duration<double>(t1 - t0).count(), cpu, counted());
    }
}

void BM_PulseRoad(benchmark::State& state)
{
    RunFlood(state, false);
}
BENCHMARK(BM_PulseRoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

#ifdef PIECECOUNT_RECORD
// The same flood with the shift record observing the window.
void BM_PulseRoadRecording(benchmark::State& state)
{
    RunFlood(state, true);
}
BENCHMARK(BM_PulseRoadRecording)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

const bool recordingRows = AddSummaryRow({"pulse road, shift record on: pulses per second",
                                          "1/s",
                                          {"BM_PulseRoadRecording", "pulses_per_s"},
                                          {"BM_PulseRoad", "pulses_per_s"},
                                          "pulse road, record off"}) &&
                           AddSummaryRow({"pulse road, shift record on: CPU time per pulse",
                                          "us",
                                          {"BM_PulseRoadRecording", "cpu_us_per_pulse"},
                                          {"BM_PulseRoad", "cpu_us_per_pulse"},
                                          "pulse road, record off",
                                          TGoal::RatioAtMost,
                                          1.10}) &&
                           AddSummaryRow({"pulse road, shift record on: pulses lost",
                                          "pulses",
                                          {"BM_PulseRoadRecording", "lost"},
                                          {},
                                          "",
                                          TGoal::ValueAtMost,
                                          0});
#endif

// ---- the floor: the port and its watcher alone ----------------------------

void BM_PulseHandOverFloor(benchmark::State& state)
{
    for (auto _ : state) {
        TFakeSerialPorts ports;
        auto line = ports.Add("COM1");
        TComPort port(&ports);
        port.SetPort(1);
        port.SetEvents(TEvents{evDSR});
        int seen = 0;
        port.OnDSR = [&](void*) { ++seen; };
        port.Open();
        std::atomic<bool> done{false};
        const double cpu0 = CpuSeconds();
        const auto t0 = TClock::now();
        std::thread device = Flood(*line, done);
        auto counted = [&] { return seen / 2; };
        PumpUntilDone([&] { return counted() >= kPulses; }, done, counted);
        const auto t1 = TClock::now();
        const double cpu = CpuSeconds() - cpu0;
        device.join();
        port.Close();
        ReportFlood(state, std::chrono::duration<double>(t1 - t0).count(), cpu, counted());
    }
}
BENCHMARK(BM_PulseHandOverFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- delay from change to count shown, at a steady rate -------------------

void BM_PulseRoadDelay(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const int pulses = std::max(50, rate * 2); // two seconds
    for (auto _ : state) {
        TRoadRig rig;
        if (!rig.Ready()) {
            state.SkipWithError("the main window did not open the fake port or did not start");
            return;
        }
        TPaintWatch watch(rig.form->Label_Counter);
        const int before = rig.form->Count();
        std::vector<TClock::time_point> changed(static_cast<std::size_t>(pulses));
        std::atomic<bool> done{false};
        const auto period = std::chrono::nanoseconds(1000000000LL / rate);
        const double cpu0 = CpuSeconds();
        const auto t0 = TClock::now();
        std::thread device([&] {
            rig.line->WaitForWatcher();
            auto next = TClock::now();
            for (int i = 0; i < pulses; ++i) {
                SleepUntil(next);
                changed[static_cast<std::size_t>(i)] = TClock::now();
                rig.line->SetModemStatusAt(MS_DSR_ON, PulseTick(i));
                SleepUntil(next + period / 2);
                rig.line->SetModemStatusAt(0, PulseTick(i) + 100);
                next += period;
            }
            done = true;
        });
        auto counted = [&] { return rig.form->Count() - before; };
        PumpUntilDone([&] { return done && counted() >= pulses; }, done, counted);
        device.join();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20); // the last frame
        const auto t1 = TClock::now();
        const double cpu = CpuSeconds() - cpu0;
        std::vector<double> delays;
        std::size_t p = 0;
        for (int i = 0; i < counted(); ++i) {
            while (p < watch.Shown.size() && watch.Shown[p].second < before + i + 1)
                ++p;
            if (p == watch.Shown.size())
                break;
            delays.push_back(Micro(watch.Shown[p].first - changed[static_cast<std::size_t>(i)]));
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.counters["lost"] = pulses - counted();
        state.counters["pulses_per_s"] = pulses / std::chrono::duration<double>(t1 - t0).count();
        state.counters["cpu_us_per_pulse"] = cpu * 1e6 / pulses;
        state.counters["delay_p50_us"] = Percentile(delays, 0.5);
        state.counters["delay_p99_us"] = Percentile(delays, 0.99);
        state.counters["paints_per_s"] = static_cast<double>(watch.Shown.size()) /
                                         std::chrono::duration<double>(t1 - t0).count();
    }
}
BENCHMARK(BM_PulseRoadDelay)
    ->Arg(50)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- pulses lost while the machine is busy ---------------------------------

// Two processes that spin until they are killed.
class TBusyProcesses {
public:
    TBusyProcesses()
    {
        for (pid_t& pid : pids_) {
            pid = fork();
            if (pid == 0) {
                volatile unsigned long x = 0;
                for (;;)
                    x = x + 1;
            }
        }
    }
    ~TBusyProcesses()
    {
        for (pid_t pid : pids_)
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
    }

private:
    pid_t pids_[2] = {-1, -1};
};

void BM_PulsesLostBusy(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const bool counters = state.range(1) != 0;
    const int pulses = rate * 2; // two seconds
    for (auto _ : state) {
        TFakePosixSerialSys sys;
        TFakeTty tty;
        tty.countsSupported = counters;
        sys.AddTty("/dev/ttyS0", tty);
        TSerialPortMap map;
        map.SetPath(1, "/dev/ttyS0");
        TPosixSerialPorts posixPorts(sys, map);
        TRoadRig rig(&posixPorts);
        if (!rig.Ready()) {
            state.SkipWithError("the main window did not open the emulated port or did not start");
            return;
        }
        const int before = rig.form->Count();
        std::atomic<bool> done{false};
        TBusyProcesses busy;
        const auto period = std::chrono::nanoseconds(1000000000LL / rate);
        const double cpu0 = CpuSeconds();
        const auto t0 = TClock::now();
        std::thread device([&] {
            auto next = TClock::now();
            for (int i = 0; i < pulses; ++i) {
                SleepUntil(next);
                sys.SetLines("/dev/ttyS0", TIOCM_DSR);
                SleepUntil(next + period / 2);
                sys.SetLines("/dev/ttyS0", 0);
                next += period;
            }
            done = true;
        });
        auto counted = [&] { return rig.form->Count() - before; };
        PumpUntilDone([&] { return done && counted() >= pulses; }, done, counted);
        const auto t1 = TClock::now();
        const double cpu = CpuSeconds() - cpu0;
        device.join();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.counters["lost"] = pulses - counted();
        state.counters["cpu_us_per_pulse"] = cpu * 1e6 / pulses;
    }
}
BENCHMARK(BM_PulsesLostBusy)
    ->Args({500, 1})
    ->Args({5000, 1})
    ->Args({500, 0})
    ->Args({5000, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
