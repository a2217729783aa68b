#include "app/TFormMain.h"
#include "app/TMenuItem.h"
#include "app/TPanel.h"
#include "bench/BenchSummary.h"
#include "comms/TComPort.h"
#include "gauge/TAnalogMeter.h"
#include "platform/FakeSerialDevice.h"
#include "platform/TickSource.h"
#include "tests/app/FakePlatform.h"
#ifdef PIECECOUNT_RECORD
#include "app/TRecordLink.h"
#endif

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

// The road of a pulse: a fake device changes DSR as fast as the road takes
// it, through the real port component, watcher thread and blocking hand-over
// into the main window, which counts, shows the count and moves the gauge.
// Every change is waited for until the watcher sits in its wait again, so no
// pulse may be lost. The floor is the same device and hand-over loop with a
// DSR handler that does nothing but note the time.

namespace {

using TClock = std::chrono::steady_clock;
// Pulses of one run, each DSR on and then off; PIECECOUNT_BENCH_PULSES
// overrides the number (for profiling).
const int kPulses = [] {
    const int n = qEnvironmentVariableIntValue("PIECECOUNT_BENCH_PULSES");
    return n > 0 ? n : 20000;
}();

// Ticks that move on by a varying interval at every reading: a rate of
// about 3600 pieces per hour that changes with every pulse.
class TSteppingTicks final : public ITickSource {
public:
    std::uint32_t GetTickCount() override
    {
        now_ += 900u + (step_++ * 37u) % 200u;
        return now_;
    }

private:
    std::uint32_t now_ = 100000;
    std::uint32_t step_ = 0;
};

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Micro(TClock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Runs the device on its own thread while the user-interface thread serves
// the hand-overs; returns the moments of the pulses' DSR-on changes.
std::vector<TClock::time_point> RunDevice(TFakeSerialLine& line, bool& failed)
{
    std::vector<TClock::time_point> changed(kPulses);
    std::atomic<bool> broke{false};
    QEventLoop loop;
    std::thread device([&] {
        if (!line.WaitForWatcher())
            broke = true;
        for (int i = 0; i < kPulses && !broke; ++i) {
            changed[static_cast<std::size_t>(i)] = TClock::now();
            line.SetModemStatus(MS_DSR_ON);
            if (!line.WaitForWatcher())
                broke = true;
            line.SetModemStatus(0);
            if (!line.WaitForWatcher())
                broke = true;
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    device.join();
    failed = broke;
    return changed;
}

void Report(benchmark::State& state, double seconds, double cpu, int counted,
            const std::vector<double>& delays)
{
    state.SetIterationTime(seconds);
    state.counters["pulses_per_s"] = counted / seconds;
    state.counters["lost"] = kPulses - counted;
    state.counters["cpu_us_per_pulse"] = cpu * 1e6 / kPulses;
    state.counters["delay_p50_us"] = Percentile(delays, 0.5);
    state.counters["delay_p99_us"] = Percentile(delays, 0.99);
}

// ---- the whole road ----------------------------------------------------

// Notes when the count panel paints, and which count it shows.
class TPaintWatch final : public QObject {
public:
    explicit TPaintWatch(TPanel* panel) : panel_(panel) { panel->installEventFilter(this); }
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
// folder of its own, no sound, no shell; a fake COM1 chosen as the input.
class TRoadRig : public TFakePlatform {
public:
    explicit TRoadRig(bool recording = false)
    {
        line = ports.Add("COM1");
        SetTicks(&ticks);
        form = MakeForm();
#ifdef PIECECOUNT_RECORD
        // The shift record in the rig's folder, as the program keeps it.
        if (recording)
            record = std::make_unique<TRecordLink>(
                *form, std::make_unique<TRecordStore>(QString::fromStdString((dir.Path() / "count.sqlite").string())),
                SystemUtcMs, QTimeZone::systemTimeZone(), [](const QString&) {});
#else
        (void)recording;
#endif
        for (QAction* a : form->HardwareMenu->actions())
            if (auto* item = dynamic_cast<TMenuItem*>(a); item && item->Tag() == 1)
                form->mCOM1Click(item);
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
        SetTicks(nullptr);
    }

    TSteppingTicks ticks;
    std::shared_ptr<TFakeSerialLine> line;
    std::unique_ptr<TFormMain> form;
#ifdef PIECECOUNT_RECORD
    std::unique_ptr<TRecordLink> record;
#endif
};

void RunRoad(benchmark::State& state, bool recording)
{
    for (auto _ : state) {
        TRoadRig rig(recording);
        if (!rig.form->ComPort->Connected() || rig.form->RunState() != 1) {
            state.SkipWithError("the main window did not open the fake port or did not start");
            return;
        }
        TPaintWatch watch(rig.form->Label_Counter);
        const int before = rig.form->Count();
        const double cpu0 = CpuSeconds();
        const auto t0 = TClock::now();
        bool failed = false;
        const std::vector<TClock::time_point> changed = RunDevice(*rig.line, failed);
        const auto t1 = TClock::now();
        const double cpu = CpuSeconds() - cpu0;
        QCoreApplication::processEvents(); // the last paint
        if (failed) {
            state.SkipWithError("the road stopped taking changes");
            return;
        }
        const int counted = rig.form->Count() - before;
        // The delay of pulse i: from its change to the first paint that
        // shows its count or a later one.
        std::vector<double> delays;
        delays.reserve(kPulses);
        std::size_t p = 0;
        for (int i = 0; i < counted; ++i) {
            const int count = before + i + 1;
            while (p < watch.Shown.size() && watch.Shown[p].second < count)
                ++p;
            if (p == watch.Shown.size())
                break;
            delays.push_back(Micro(watch.Shown[p].first - changed[static_cast<std::size_t>(i)]));
        }
        state.counters["not_shown"] = counted - static_cast<double>(delays.size());
        state.counters["gauge_value"] = rig.form->AnalogMeter1->Value();
        Report(state, std::chrono::duration<double>(t1 - t0).count(), cpu, counted, delays);
    }
}

void BM_PulseRoad(benchmark::State& state) { RunRoad(state, false); }
BENCHMARK(BM_PulseRoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

#ifdef PIECECOUNT_RECORD
// The same road with the shift record observing the window.
void BM_PulseRoadRecording(benchmark::State& state) { RunRoad(state, true); }
BENCHMARK(BM_PulseRoadRecording)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

const bool recordingRows =
    AddSummaryRow({"pulse road, shift record on: pulses per second", "1/s", {"BM_PulseRoadRecording", "pulses_per_s"},
                   {"BM_PulseRoad", "pulses_per_s"}, "pulse road, record off"})
    && AddSummaryRow({"pulse road, shift record on: CPU time per pulse", "us",
                      {"BM_PulseRoadRecording", "cpu_us_per_pulse"}, {"BM_PulseRoad", "cpu_us_per_pulse"},
                      "pulse road, record off", TGoal::RatioAtMost, 1.10})
    && AddSummaryRow({"pulse road, shift record on: delay p99", "us", {"BM_PulseRoadRecording", "delay_p99_us"},
                      {"BM_PulseRoad", "delay_p99_us"}, "pulse road, record off"});
#endif

// ---- the floor: the hand-over alone --------------------------------------

void BM_PulseHandOverFloor(benchmark::State& state)
{
    for (auto _ : state) {
        TFakeSerialPorts ports;
        auto line = ports.Add("COM1");
        TComPort port(&ports);
        port.SetPort(1);
        port.SetEvents(TEvents{evDSR});
        std::vector<TClock::time_point> seen;
        seen.reserve(2 * kPulses);
        port.OnDSR = [&](void*) { seen.push_back(TClock::now()); };
        port.Open();
        const double cpu0 = CpuSeconds();
        const auto t0 = TClock::now();
        bool failed = false;
        const std::vector<TClock::time_point> changed = RunDevice(*line, failed);
        const auto t1 = TClock::now();
        const double cpu = CpuSeconds() - cpu0;
        port.Close();
        if (failed) {
            state.SkipWithError("the hand-over stopped taking changes");
            return;
        }
        // Two changes a pulse; the DSR-on change of pulse i is event 2i.
        const int counted = static_cast<int>(seen.size() / 2);
        std::vector<double> delays;
        delays.reserve(kPulses);
        for (int i = 0; i < counted; ++i)
            delays.push_back(Micro(seen[2 * static_cast<std::size_t>(i)] - changed[static_cast<std::size_t>(i)]));
        Report(state, std::chrono::duration<double>(t1 - t0).count(), cpu, counted, delays);
    }
}
BENCHMARK(BM_PulseHandOverFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

const TFigure kFloorRate{"BM_PulseHandOverFloor", "pulses_per_s"};
const bool rows =
    AddSummaryRow({"pulse road: counted pulses per second", "1/s", {"BM_PulseRoad", "pulses_per_s"}, kFloorRate,
                   "hand-over loop, no work", TGoal::ValueAtLeast, 10000})
    && AddSummaryRow({"pulse road: pulses lost", "pulses", {"BM_PulseRoad", "lost"},
                      {"BM_PulseHandOverFloor", "lost"}, "hand-over loop, no work", TGoal::ValueAtMost, 0})
    && AddSummaryRow({"pulse road: CPU time per pulse", "us", {"BM_PulseRoad", "cpu_us_per_pulse"},
                      {"BM_PulseHandOverFloor", "cpu_us_per_pulse"}, "hand-over loop, no work"})
    && AddSummaryRow({"pulse road: delay change -> count shown, p50", "us", {"BM_PulseRoad", "delay_p50_us"},
                      {"BM_PulseHandOverFloor", "delay_p50_us"}, "change -> DSR handler"})
    && AddSummaryRow({"pulse road: delay change -> count shown, p99", "us", {"BM_PulseRoad", "delay_p99_us"},
                      {"BM_PulseHandOverFloor", "delay_p99_us"}, "change -> DSR handler"});

} // namespace
