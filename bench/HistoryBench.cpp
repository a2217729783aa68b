/*
 * Times how the history window opens on a temporary SQLite record that holds a year of minute rows
 * and stoppages, compared with an empty record, and times a CSV export of the whole year. It is
 * only compiled when the record module is built.
 */
#ifdef PIECECOUNT_RECORD

#include "bench/BenchSummary.h"
#include "history/THistoryWindow.h"
#include "record/TCsvExport.h"
#include "record/sqlite/TRecordStore.h"
#include "tests/platform/TempFolder.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <benchmark/benchmark.h>

#include <chrono>

// The history window opened on a record that holds a year of minutes
// (525,600 rows): opening the file, reading the day and its neighbours,
// building the chart and painting the window once. The floor is the same
// window over an empty record.

namespace {

using TClock = std::chrono::steady_clock;
constexpr std::int64_t kYearMinutes = 365LL * 24 * 60;
const QTimeZone kZone("Europe/Berlin");
// The record ends at the end of this moment's day.
const std::int64_t kEndMs = QDateTime(QDate(2026, 12, 31), QTime(23, 59), kZone).toMSecsSinceEpoch();

class TRecordFile {
public:
    explicit TRecordFile(bool year)
        : path_(QString::fromStdString((dir_.Path() / "count.sqlite").string()))
    {
        TRecordStore store(path_);
        store.Open();
        if (!year)
            return;
        TRecordBatch b;
        b.Minutes.reserve(kYearMinutes);
        // last is kEndMs as a minute index, and the loop runs from last - 525599 to last, which
        // gives exactly kYearMinutes entries, matching the reserve.
        const std::int64_t last = kEndMs / 60000;
        for (std::int64_t m = last - kYearMinutes + 1; m <= last; ++m) {
            const auto local = QDateTime::fromMSecsSinceEpoch(m * 60000, kZone);
            // Each minute carries its own UTC offset in kZone, so daylight-saving changes go into
            // the rows; the third value cycles through 10 to 16 by minute index.
            b.Minutes.push_back({m, local.offsetFromUtc(), 10 + m % 7, 60000});
        }
        // 365 × 4 = 1460 stoppages, one every 6 hours (21,600,000 ms) from the year's first
        // minute, each one lasting 900,000 ms (15 minutes).
        for (std::int64_t s = 0; s < 365 * 4; ++s)
            b.Stoppages.push_back({(last - kYearMinutes) * 60000 + s * 6 * 3600000,
                                   (last - kYearMinutes) * 60000 + s * 6 * 3600000 + 900000, 3600});
        store.Write(b);
    }
    const QString& Path() const { return path_; }

private:
    TTempFolder dir_;
    QString path_;
};

TRecordFile& YearFile()
{
    // This function-local static is built on first use and shared by BM_HistoryOpenYear and
    // BM_ExportYearCsv, so the costly write of the year happens once and its folder lives until
    // the program exits.
    static TRecordFile file(true);
    return file;
}

void OpenWindow(benchmark::State& state, TRecordFile& file)
{
    for (auto _ : state) {
        const auto t0 = TClock::now();
        TRecordStore store(file.Path());
        store.Open();
        // The window's clock is pinned to kEndMs, so the day it reads lies inside the record
        // whatever the real date.
        THistoryWindow w(store, TShiftPlan::ParseOrDefault(QString()), kZone, [] { return kEndMs; });
        w.show();
        w.repaint();
        QCoreApplication::processEvents();
        // The window and store are destroyed after t1, so their teardown falls outside the
        // manually timed span.
        const auto t1 = TClock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.counters["day_pieces"] = static_cast<double>(w.History().Pieces);
    }
}

void BM_HistoryOpenYear(benchmark::State& state)
{
    OpenWindow(state, YearFile());
}
BENCHMARK(BM_HistoryOpenYear)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HistoryOpenEmptyFloor(benchmark::State& state)
{
    // The empty record is created in a folder of its own the first time this benchmark runs.
    static TRecordFile empty(false);
    OpenWindow(state, empty);
}
BENCHMARK(BM_HistoryOpenEmptyFloor)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole year as CSV, for the record.
void BM_ExportYearCsv(benchmark::State& state)
{
    for (auto _ : state) {
        TRecordStore store(YearFile().Path(), TRecordStore::TMode::ReadOnly);
        store.Open();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // With no bounds given the whole record is exported; the returned row count becomes the
        // rows counter.
        state.counters["rows"] = static_cast<double>(TCsvExport::Write(store, std::nullopt, std::nullopt, out));
    }
}
BENCHMARK(BM_ExportYearCsv)->Iterations(1)->Unit(benchmark::kMillisecond);

// ValueAtMost 1e6 µs means opening on the year must stay within one second, and the export row has
// neither a floor nor a goal.
const bool rows = AddSummaryRow({"history window: open on a year of minutes",
                                 "us",
                                 {"BM_HistoryOpenYear", ""},
                                 {"BM_HistoryOpenEmptyFloor", ""},
                                 "same window, empty record",
                                 TGoal::ValueAtMost,
                                 1e6}) &&
                  AddSummaryRow(
                      {"CSV export of a year of minutes (525,600 rows)", "us", {"BM_ExportYearCsv", ""}, {}, ""});

} // namespace

#endif
