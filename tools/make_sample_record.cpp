// Writes a sample shift record for the manual's picture of the history
// window: the six hours before now, counted at six to seven and a half
// thousand pieces an hour, with a half-hour break between two runs and a
// stoppage of 25 minutes, through the record's own store.
//   make_sample_record <record.sqlite>     (scripts/screenshot)

#include "record/sqlite/TRecordStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>

#include <cstdint>
#include <cstdio>

namespace {

constexpr std::int64_t kMinuteMs = 60000;

std::int32_t OffsetAt(std::int64_t utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: make_sample_record <record.sqlite>\n", stderr);
        return 2;
    }
    TRecordStore store(QString::fromLocal8Bit(argv[1]));
    if (!store.Open()) {
        std::fprintf(stderr, "make_sample_record: %s\n", qPrintable(store.Problem()));
        return 1;
    }
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch() / kMinuteMs;
    const std::int64_t first = now - 360;
    const std::int64_t breakFrom = first + 150, breakTo = first + 180; // between two runs
    const std::int64_t haltFrom = first + 250, haltTo = first + 275;   // a stoppage in the second
    TRecordBatch batch;
    std::int32_t count = 0;
    std::uint32_t noise = 12345;
    const auto event = [&](std::int64_t minute, const char* word) {
        const std::int64_t ms = minute * kMinuteMs;
        batch.Events.push_back(TEventRecord{ms, OffsetAt(ms), word, count});
    };
    event(first, "START");
    for (std::int64_t m = first; m < now; ++m) {
        if (m == breakFrom)
            event(m, "STOP");
        if (m == breakTo)
            event(m, "START");
        if (m >= breakFrom && m < breakTo)
            continue;
        noise = noise * 1103515245u + 12345u;
        const bool halted = m >= haltFrom && m < haltTo;
        const std::int64_t pieces = halted ? 0 : 100 + static_cast<std::int64_t>((noise >> 16) % 26);
        count += static_cast<std::int32_t>(pieces);
        batch.Minutes.push_back(TMinuteRecord{m, OffsetAt(m * kMinuteMs), pieces, kMinuteMs});
    }
    batch.Stoppages.push_back(
        TStoppageRecord{haltFrom * kMinuteMs, haltTo * kMinuteMs, OffsetAt(haltFrom * kMinuteMs)});
    event(now, "STOP");
    if (!store.Write(batch)) {
        std::fprintf(stderr, "make_sample_record: %s\n", qPrintable(store.Problem()));
        return 1;
    }
    std::printf("%s: %d pieces in %lld minutes\n", argv[1], count, static_cast<long long>(batch.Minutes.size()));
    return 0;
}
