#include "bench/BenchSummary.h"
#include "tests/platform/TempFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The real program against a bare Qt window, each started as a process of
// its own: time from the start to the first frame shown, peak resident
// memory, and wake-ups per second while idle (voluntary context switches of
// all its threads). With DISPLAY set the programs show on that X server
// (Xvfb), else on the offscreen platform. The program runs from a copy in a
// folder of its own, with its settings below that folder.

namespace {

using TClock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kIdleWindow = std::chrono::seconds(10);
constexpr auto kSettle = std::chrono::milliseconds(1500);
constexpr auto kFrameTimeout = std::chrono::seconds(20);
// Logged by the widgets' repaint manager when a window's content goes to
// the screen.
constexpr const char* kFlushLine = "Flushing QRegion";

bool HaveDisplay()
{
    return std::getenv("DISPLAY") && *std::getenv("DISPLAY");
}

class TChild {
public:
    // Starts `exe` in `dir`; with `logFrames`, its stderr is read for the
    // first frame.
    TChild(const fs::path& exe, const fs::path& dir, bool logFrames, const char* arg = nullptr)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("QT_SCREEN_SCALE_FACTORS=", 0) == 0 ||
                v.rfind("QT_LOGGING_RULES=", 0) == 0 || v.rfind("XDG_CONFIG_HOME=", 0) == 0)
                continue;
            env.push_back(v);
        }
        env.push_back(std::string("QT_QPA_PLATFORM=") + (HaveDisplay() ? "xcb" : "offscreen"));
        env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
        if (logFrames)
            env.push_back("QT_LOGGING_RULES=qt.widgets.painting=true");
        std::vector<char*> envp;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string exeText = exe.string();
        std::string argText = arg ? arg : "";
        char* argv[] = {exeText.data(), arg ? argText.data() : nullptr, nullptr};
        const std::string dirText = dir.string();

        int fds[2] = {-1, -1};
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        Started = TClock::now();
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(logFrames ? fds[1] : null, 2);
            if (chdir(dirText.c_str()) != 0)
                _exit(126);
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        close(fds[1]);
        err_ = fds[0];
    }
    ~TChild()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (drain_.joinable())
            drain_.join();
        if (err_ >= 0)
            close(err_);
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0 && kill(pid_, 0) == 0; }

    // Milliseconds from the start to the first frame; negative on timeout.
    double WaitForFirstFrame()
    {
        std::string text;
        const auto deadline = TClock::now() + kFrameTimeout;
        char buf[4096];
        while (TClock::now() < deadline) {
            pollfd p{err_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = read(err_, buf, sizeof buf);
            if (n <= 0)
                return -1;
            const auto now = TClock::now();
            text.append(buf, static_cast<std::size_t>(n));
            if (text.find(kFlushLine) != std::string::npos) {
                // The child goes on logging: keep reading, or it would block.
                drain_ = std::thread([fd = err_] {
                    char sink[4096];
                    while (read(fd, sink, sizeof sink) > 0) {
                    }
                });
                return std::chrono::duration<double, std::milli>(now - Started).count();
            }
        }
        return -1;
    }

    // A field of /proc/<pid>/status, in its own units (kB for memory).
    long Status(const std::string& field, pid_t task = 0) const
    {
        const std::string path = task ? "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(task) + "/status"
                                      : "/proc/" + std::to_string(pid_) + "/status";
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(field + ":", 0) == 0)
                return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        return -1;
    }

    // Voluntary context switches of all its threads.
    long WakeUps() const
    {
        long sum = 0;
        std::error_code ec;
        for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec))
            sum += std::max(0L, Status("voluntary_ctxt_switches", static_cast<pid_t>(std::stol(t.path().filename()))));
        return sum;
    }

    TClock::time_point Started;

private:
    pid_t pid_ = -1;
    int err_ = -1;
    std::thread drain_;
};

// A folder with a copy of the executable, so that what it writes beside
// itself lands there.
struct TSandbox {
    explicit TSandbox(const char* exe)
    {
        program = dir.Path() / fs::path(exe).filename();
        fs::copy_file(exe, program);
        // The shift record's module goes with the program, as in an install.
        const fs::path module = fs::path(exe).parent_path() / "libpiececount-record.so";
        if (fs::exists(module))
            fs::copy_file(module, dir.Path() / module.filename());
        fs::create_directories(dir.Path() / "config");
    }
    TTempFolder dir;
    fs::path program;
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One start: milliseconds to the first frame and the peak resident memory
// (MB) soon after; false when no frame came.
bool StartOnce(const TSandbox& box, double& frameMs, double& rssMb, const char* arg = nullptr)
{
    TChild child(box.program, box.dir.Path(), true, arg);
    frameMs = child.WaitForFirstFrame();
    if (frameMs < 0)
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    rssMb = static_cast<double>(child.Status("VmHWM")) / 1024;
    return rssMb > 0;
}

// The program, the bare window and the bare window with text started in turn,
// so that all meet the same load of the machine; the medians of kStarts
// starts each.
void BM_StartUp(benchmark::State& state)
{
    constexpr int kStarts = 7;
    TSandbox program(PIECECOUNT_EXE), bare(PIECECOUNT_BARE_WINDOW_EXE);
    for (auto _ : state) {
        std::vector<double> pcMs, pcMb, bareMs, bareMb, textMs, textMb;
        for (int i = 0; i < kStarts; ++i) {
            double ms = 0, mb = 0;
            if (!StartOnce(bare, ms, mb)) {
                state.SkipWithError("the bare window showed no frame");
                return;
            }
            bareMs.push_back(ms);
            bareMb.push_back(mb);
            if (!StartOnce(bare, ms, mb, "--text")) {
                state.SkipWithError("the bare window with text showed no frame");
                return;
            }
            textMs.push_back(ms);
            textMb.push_back(mb);
            if (!StartOnce(program, ms, mb)) {
                state.SkipWithError("the program showed no frame");
                return;
            }
            pcMs.push_back(ms);
            pcMb.push_back(mb);
        }
        state.SetIterationTime(Median(pcMs) / 1000);
        state.counters["first_frame_ms"] = Median(pcMs);
        state.counters["peak_rss_mb"] = Median(pcMb);
        state.counters["bare_first_frame_ms"] = Median(bareMs);
        state.counters["bare_peak_rss_mb"] = Median(bareMb);
        state.counters["text_first_frame_ms"] = Median(textMs);
        state.counters["text_peak_rss_mb"] = Median(textMb);
    }
}
BENCHMARK(BM_StartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Clicks the Start/Stop button of the program's window on the X server;
// true when the protocol says the run started.
bool StartCounting(TChild& child, const fs::path& protocol)
{
    const std::string pid = std::to_string(child.Pid());
    const std::string cmd = "w=$(xdotool search --sync --onlyvisible --pid " + pid +
                            " 2>/dev/null | head -n1) && [ -n \"$w\" ] && xdotool windowfocus --sync \"$w\""
                            " && sleep 0.3 && xdotool mousemove --window \"$w\" 189 192 click 1"
                            " >/dev/null 2>&1";
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (std::system(cmd.c_str()) != 0)
            continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::ifstream in(protocol);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("START") != std::string::npos)
            return true;
    }
    return false;
}

// running: click Start (the program) or animate (the bare window).
void Idle(benchmark::State& state, const char* exe, bool running, bool clickStart)
{
    if (clickStart && !HaveDisplay()) {
        state.SkipWithError("needs an X server (DISPLAY) to click Start; run under xvfb-run");
        return;
    }
    TSandbox box(exe);
    for (auto _ : state) {
        TChild child(box.program, box.dir.Path(), false, running && !clickStart ? "--animate" : nullptr);
        std::this_thread::sleep_for(kSettle);
        if (!child.Running()) {
            state.SkipWithError("the program ended");
            return;
        }
        if (clickStart) {
            fs::path protocol = box.program;
            protocol.replace_extension(".txt");
            if (!StartCounting(child, protocol)) {
                state.SkipWithError("could not start counting");
                return;
            }
            std::this_thread::sleep_for(kSettle);
        }
        const long before = child.WakeUps();
        const long mainBefore = child.Status("voluntary_ctxt_switches", child.Pid());
        const auto t0 = TClock::now();
        std::this_thread::sleep_for(kIdleWindow);
        const long after = child.WakeUps();
        const long mainAfter = child.Status("voluntary_ctxt_switches", child.Pid());
        const double seconds = std::chrono::duration<double>(TClock::now() - t0).count();
        state.SetIterationTime(seconds);
        state.counters["wakeups_per_s"] = static_cast<double>(after - before) / seconds;
        state.counters["main_wakeups_per_s"] = static_cast<double>(mainAfter - mainBefore) / seconds;
        state.counters["threads"] = static_cast<double>(child.Status("Threads"));
    }
}

void BM_IdleBareWindow(benchmark::State& state)
{
    Idle(state, PIECECOUNT_BARE_WINDOW_EXE, false, false);
}
void BM_IdleBareWindowAnimating(benchmark::State& state)
{
    Idle(state, PIECECOUNT_BARE_WINDOW_EXE, true, false);
}
void BM_IdlePieceCountStopped(benchmark::State& state)
{
    Idle(state, PIECECOUNT_EXE, false, false);
}
void BM_IdlePieceCountRunning(benchmark::State& state)
{
    Idle(state, PIECECOUNT_EXE, true, true);
}
BENCHMARK(BM_IdleBareWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleBareWindowAnimating)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdlePieceCountStopped)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdlePieceCountRunning)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The timers allowed: none while stopped; while running the animation's
// 20 frames a second (the report timer adds one a minute), each frame
// costing what a bare window repainting a strip every 50 ms pays.
const bool rows = AddSummaryRow({"idle, stopped: wake-ups/s, main thread",
                                 "1/s",
                                 {"BM_IdlePieceCountStopped", "main_wakeups_per_s"},
                                 {"BM_IdleBareWindow", "main_wakeups_per_s"},
                                 "bare Qt window, idle",
                                 TGoal::ValueAtMost,
                                 0}) &&
                  AddSummaryRow({"idle, stopped: wake-ups/s, all threads",
                                 "1/s",
                                 {"BM_IdlePieceCountStopped", "wakeups_per_s"},
                                 {"BM_IdleBareWindow", "wakeups_per_s"},
                                 "bare Qt window, idle",
                                 TGoal::ValueAtMost,
                                 0}) &&
                  AddSummaryRow({"idle, running: wake-ups/s, main thread",
                                 "1/s",
                                 {"BM_IdlePieceCountRunning", "main_wakeups_per_s"},
                                 {"BM_IdleBareWindowAnimating", "main_wakeups_per_s"},
                                 "bare window, strip every 50 ms",
                                 TGoal::RatioAtMost,
                                 1.2}) &&
                  AddSummaryRow({"idle, running: wake-ups/s, all threads",
                                 "1/s",
                                 {"BM_IdlePieceCountRunning", "wakeups_per_s"},
                                 {"BM_IdleBareWindowAnimating", "wakeups_per_s"},
                                 "bare window, strip every 50 ms",
                                 TGoal::RatioAtMost,
                                 1.2}) &&
                  AddSummaryRow({"start-up to first frame",
                                 "ms",
                                 {"BM_StartUp", "first_frame_ms"},
                                 {"BM_StartUp", "bare_first_frame_ms"},
                                 "bare Qt window",
                                 TGoal::RatioAtMost,
                                 1.3}) &&
                  AddSummaryRow({"peak resident memory",
                                 "MB",
                                 {"BM_StartUp", "peak_rss_mb"},
                                 {"BM_StartUp", "bare_peak_rss_mb"},
                                 "bare Qt window",
                                 TGoal::RatioAtMost,
                                 1.25})
                  // The same against a bare window that paints the program's texts in its
                  // fonts: what is left is the program's own.
                  && AddSummaryRow({"start-up to first frame",
                                    "ms",
                                    {"BM_StartUp", "first_frame_ms"},
                                    {"BM_StartUp", "text_first_frame_ms"},
                                    "bare window with the texts"}) &&
                  AddSummaryRow({"peak resident memory",
                                 "MB",
                                 {"BM_StartUp", "peak_rss_mb"},
                                 {"BM_StartUp", "text_peak_rss_mb"},
                                 "bare window with the texts"});

} // namespace
