// The settings file at start-up and at a save, with the program's own 18
// values and with 100,000 values put there by someone else.
#include "bench/BenchSummary.h"

#include "app/TStoredSettings.h"
#include "platform/settings/TFileSettingsStore.h"
#include "platform/files/SmallFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// The key the constructor writes under and every benchmark reads or saves under, so the reads find
// the count written at construction.
const std::string Key = "\\Software\\count";

// A folder of its own with a settings file of `keys` values: the program's
// own when 18, otherwise that many foreign ones before them.
class TSettingsFolder {
public:
    // Builds the file once per benchmark run, outside timing. The program's own lines come from a
    // real WriteStoredSettings call, read back as raw bytes, so the foreign lines can be put
    // before them. For example, keys 100000 gives k0=0 up to k99999=9 followed by the own lines,
    // and keys 18 gives the own lines alone.
    explicit TSettingsFolder(int keys)
    {
        std::mt19937_64 random{std::random_device{}()};
        // A random suffix keeps concurrent or leftover runs from sharing a folder.
        folder_ = std::filesystem::temp_directory_path() / ("piececount-bench-" + std::to_string(random()));
        std::filesystem::create_directories(folder_);
        TStoredSettings own;
        own.Left = 100;
        own.Top = 100;
        own.Counter = 1234;
        own.Port = 3;
        own.Title = "x1000/hour";
        WriteStoredSettings(Key, own, "11.12.2026", [this] { return std::make_unique<TFileSettingsStore>(folder_); });
        const std::string ownLines = [this] {
            std::ifstream in(File(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        content_.clear();
        // The keys > 18 test keeps the 18 case free of foreign lines; any count up to 18 does the
        // same.
        for (int i = 0; keys > 18 && i < keys; ++i)
            content_ += "k" + std::to_string(i) + "=" + std::to_string(i % 10) + "\n";
        content_ += ownLines;
        Restore();
    }
    ~TSettingsFolder()
    {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when the removal fails.
        std::filesystem::remove_all(folder_, ignored);
    }

    // Truncates and rewrites the content built at construction, so each save starts from the same
    // file whatever the previous save left.
    void Restore() const { std::ofstream(File(), std::ios::binary | std::ios::trunc) << content_; }
    std::filesystem::path File() const { return folder_ / "count.conf"; }
    TSettingsStoreFactory Store() const
    {
        // The factory captures this, so it must not be called after the folder is destroyed; each
        // call makes a fresh store over the same folder.
        return [this] { return std::make_unique<TFileSettingsStore>(folder_); };
    }

private:
    std::filesystem::path folder_;
    std::string content_;
};

void BM_SettingsRead(benchmark::State& state)
{
    const TSettingsFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const TStoredSettings s = ReadStoredSettings(Key, folder.Store());
        benchmark::DoNotOptimize(s.Counter);
        // 1234 is the count written at construction, so a mismatch means the read did not return
        // it; the run is then marked as an error rather than timed.
        if (s.Counter != 1234)
            state.SkipWithError("the count was not read");
    }
}
BENCHMARK(BM_SettingsRead)->Arg(18)->Arg(10000)->Arg(100000)->ArgName("keys")->Unit(benchmark::kMicrosecond);

// The floor of a read: the bytes of the file alone.
void BM_SettingsFileBytes(benchmark::State& state)
{
    const TSettingsFolder folder(static_cast<int>(state.range(0)));
    // Reads the raw file with the same size cap the store uses, giving the floor that the summary
    // sets against the 100,000-key read.
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSmallFile(folder.File(), TFileSettingsStore::MaxFileSize).Content.size());
}
BENCHMARK(BM_SettingsFileBytes)->Arg(100000)->ArgName("keys")->Unit(benchmark::kMicrosecond);

void BM_SettingsSave(benchmark::State& state)
{
    const TSettingsFolder folder(static_cast<int>(state.range(0)));
    TStoredSettings s;
    s.Counter = 1235;
    for (auto _ : state) {
        // Restoring is kept out of the timing; without it each save after the first would start
        // from whatever the previous save left rather than the built file.
        state.PauseTiming();
        folder.Restore();
        state.ResumeTiming();
        if (!WriteStoredSettings(Key, s, "11.12.2026", folder.Store()))
            state.SkipWithError("the save failed");
    }
    // Size of the file after the last save, which the summary row limits to 64 * 1024 + 1024 =
    // 66,560 bytes.
    state.counters["bytes_after"] = static_cast<double>(std::filesystem::file_size(folder.File()));
}
BENCHMARK(BM_SettingsSave)->Arg(18)->Arg(100000)->ArgName("keys")->Unit(benchmark::kMicrosecond);

const bool rows = AddSummaryRow({"settings: read, 100,000 foreign keys",
                                 "us",
                                 {"BM_SettingsRead/keys:100000", ""},
                                 {"BM_SettingsFileBytes/keys:100000", ""},
                                 "the file's bytes alone"})
                  // Ten times the keys, about ten times the time: a lookup costs the same
                  // however many keys there are (a scan per lookup gives 100). Above ten:
                  // the larger table no longer fits the caches.
                  && AddSummaryRow({"settings: read, 100,000 keys against 10,000",
                                    "us",
                                    {"BM_SettingsRead/keys:100000", ""},
                                    {"BM_SettingsRead/keys:10000", ""},
                                    "the same with 10,000 keys",
                                    TGoal::RatioAtMost,
                                    30}) &&
                  AddSummaryRow({"settings: save, 100,000 foreign keys",
                                 "us",
                                 {"BM_SettingsSave/keys:100000", ""},
                                 {"BM_SettingsSave/keys:18", ""},
                                 "save of the program's own file"}) &&
                  AddSummaryRow({"settings: file after that save",
                                 "bytes",
                                 {"BM_SettingsSave/keys:100000", "bytes_after"},
                                 {},
                                 "",
                                 TGoal::ValueAtMost,
                                 64 * 1024 + 1024});

} // namespace
