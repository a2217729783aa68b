#pragma once

#include "record/RecordSource.h"
#include "record/sqlite/TRecordStore.h"
#include "record/TShiftRecorder.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

// Takes what the recorder keeps to the store: at most once every
// WriteIntervalMs while there is something to write, and soon after every
// stop and reset, and when it goes (at exit). The store is made and opened
// when it is first written or read, not before. A store that cannot be made,
// opened or written never stops counting: what was not written stays in
// memory and is tried again with the next write, and the problem is told once.
class TRecordKeeper final : public QObject, public IRecordSource {
    Q_OBJECT
public:
    static constexpr int WriteIntervalMs = 10000;
    // Makes the store, or gives null and says why in `problem`.
    using TStoreMaker = std::function<std::unique_ptr<IRecordStore>(QString& problem)>;

    TRecordKeeper(TStoreMaker makeStore, TUtcClock clock = SystemUtcMs, QTimeZone zone = QTimeZone::systemTimeZone(),
                  QObject* parent = nullptr);
    TRecordKeeper(std::unique_ptr<IRecordStore> store, TUtcClock clock = SystemUtcMs,
                  QTimeZone zone = QTimeZone::systemTimeZone(), QObject* parent = nullptr);
    ~TRecordKeeper() override;

    // Makes and opens the store now; a problem is told through OnProblem.
    bool Open();
    // Writes what is pending in one transaction; true if nothing is left.
    bool Write();

    TShiftRecorder& Recorder() { return recorder_; }
    // Null until the store is first needed.
    IRecordStore* Store() { return store_.get(); }
    QTimer& WriteTimer() { return timer_; }
    int Writes() const { return writes_; }

    // What is stored together with what is still pending.
    std::vector<TMinuteRecord> Minutes(std::int64_t fromMinute, std::int64_t toMinute) override;
    std::vector<TStoppageRecord> Stoppages(std::int64_t fromMs, std::int64_t toMs) override;

    // Told once, the first time the record cannot be kept or is repaired.
    std::function<void(const QString&)> OnProblem;

private:
    void Tell(const QString& text);
    void WriteSoon();

    TStoreMaker makeStore_;
    QString makeProblem_;
    std::unique_ptr<IRecordStore> store_;
    TShiftRecorder recorder_;
    QTimer timer_;
    bool writeQueued_ = false;
    bool told_ = false;
    int writes_ = 0;
};
