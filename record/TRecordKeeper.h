#pragma once

#include "record/IRecordStore.h"
#include "record/RecordSource.h"
#include "record/TRecordWriter.h"
#include "record/TShiftRecorder.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

// Takes what the recorder keeps to the store: at most once every
// WriteIntervalMs while there is something to write, and soon after every
// stop and reset. The writing itself is done by the record's own thread
// (TRecordWriter), so the window never waits for the disk; only Finish, at
// the end of the program, waits until the last batch is on the disk. The
// store is made and opened when it is first written or read, not before. A
// store that cannot be made, opened or written never stops counting: what was
// not written stays in memory and is tried again with the next write, and the
// problem is told once.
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
    // Finishes.
    ~TRecordKeeper() override;

    // Makes and opens the store now and waits for it; a problem is told
    // through OnProblem.
    bool Open();
    // Hands what is pending to the record's thread and returns at once.
    void Write();
    // Writes what is pending and waits until it is on the disk (or has
    // failed): the end of the program. True if nothing is left unwritten.
    bool Finish();
    // Waits until what was handed over is written (or has failed); true if
    // none of it is left unwritten.
    bool WaitUntilWritten();

    TShiftRecorder& Recorder() { return recorder_; }
    // False until the store is first needed.
    bool HasStore() const { return writer_ != nullptr; }
    QTimer& WriteTimer() { return timer_; }
    // Batches that reached the disk.
    int Writes() const { return writer_ ? writer_->Writes() : 0; }

    // What is stored together with what is still pending.
    std::vector<TMinuteRecord> Minutes(std::int64_t fromMinute, std::int64_t toMinute) override;
    std::vector<TStoppageRecord> Stoppages(std::int64_t fromMs, std::int64_t toMs) override;
    std::vector<TLossRecord> Losses(std::int64_t fromMs, std::int64_t toMs) override;

    // Told once, the first time the record cannot be kept or is repaired.
    std::function<void(const QString&)> OnProblem;
    // Called on the record's thread when the store was first opened and
    // when the first batch is on the disk.
    std::function<void()> OnFirstUse;

private:
    // The record's thread with the store, made at the first call; null (and
    // told) if the store cannot be made.
    TRecordWriter* Writer();
    // Hands what is pending over; false if it stays in memory.
    bool HandOver();
    std::vector<TStoppageRecord> Spans(bool losses, std::int64_t fromMs, std::int64_t toMs);
    void Tell(const QString& text);
    void TellProblems();
    void WriteSoon();

    TStoreMaker makeStore_;
    std::unique_ptr<IRecordStore> store_; // until the writer takes it
    TShiftRecorder recorder_;
    QTimer timer_;
    bool writeQueued_ = false;
    bool told_ = false;
    std::unique_ptr<TRecordWriter> writer_;
};
