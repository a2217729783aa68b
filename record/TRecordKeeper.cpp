/*
 * Moves what the recorder gathers to the store through one TRecordWriter, made on the first write
 * or read. A single-shot timer calls Write: the recorder's first pending change arms it, and
 * HandOver re-arms it while a run goes on. A stop or reset instead queues one write for a later
 * pass of the event loop. HandOver takes the recorder's pending batch and posts it, or puts it
 * back if no writer can be made. Reads join the store's rows, the writer's unwritten batch and the
 * recorder's pending batch, and only the first problem is passed on through OnProblem.
 */
#include "record/TRecordKeeper.h"

#include "record/BatchMerge.h"

// makeStore_ stays empty, so Writer never calls a maker and uses this store instead; a null store
// is told as a problem with an empty reason.
TRecordKeeper::TRecordKeeper(std::unique_ptr<IRecordStore> store, TUtcClock clock, QTimeZone zone, QObject* parent)
    : TRecordKeeper(TStoreMaker{}, std::move(clock), std::move(zone), parent)
{
    store_ = std::move(store);
}

TRecordKeeper::TRecordKeeper(TStoreMaker makeStore, TUtcClock clock, QTimeZone zone, QObject* parent)
    : QObject(parent)
    , makeStore_(std::move(makeStore))
    , recorder_(std::move(clock), std::move(zone))
{
    timer_.setSingleShot(true);
    timer_.setInterval(WriteIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Write(); });
    // A piece only arms the timer if it is not armed already.
    recorder_.OnPending = [this] {
        if (!timer_.isActive())
            timer_.start();
    };
    recorder_.OnWriteWanted = [this] { WriteSoon(); };
}

TRecordKeeper::~TRecordKeeper()
{
    Finish();
}

TRecordWriter* TRecordKeeper::Writer()
{
    if (writer_)
        return writer_.get();
    QString problem;
    if (!store_ && makeStore_) {
        store_ = makeStore_(problem);
        // Made once: a module that cannot be loaded is not tried again.
        makeStore_ = nullptr;
    }
    if (!store_) {
        Tell(QStringLiteral("The shift record cannot be kept; counting goes on.\n%1").arg(problem));
        return nullptr;
    }
    // The writer takes the store, so store_ is null from here on and later calls return this same
    // writer.
    writer_ = std::make_unique<TRecordWriter>(std::move(store_));
    writer_->OnProblem = [this] {
        // OnProblem fires on the record's thread; the queued call runs TellProblems, and so the
        // user's OnProblem, on this object's thread.
        QMetaObject::invokeMethod(
            this, [this] { TellProblems(); }, Qt::QueuedConnection);
    };
    writer_->OnFirstUse = [this] {
        if (OnFirstUse)
            OnFirstUse();
    };
    return writer_.get();
}

bool TRecordKeeper::Open()
{
    TRecordWriter* writer = Writer();
    const bool open = writer && writer->Open();
    TellProblems();
    return open;
}

void TRecordKeeper::Tell(const QString& text)
{
    if (told_)
        return;
    told_ = true;
    if (OnProblem)
        OnProblem(text);
}

void TRecordKeeper::TellProblems()
{
    if (writer_)
        for (const QString& text : writer_->TakeProblems())
            Tell(text);
}

void TRecordKeeper::WriteSoon()
{
    // After the window has done its part: a reset's protocol line comes
    // after the count is set.
    if (writeQueued_)
        return;
    writeQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { Write(); }, Qt::QueuedConnection);
}

bool TRecordKeeper::HandOver()
{
    // Cleared first, so the next stop or reset queues a write again.
    writeQueued_ = false;
    timer_.stop();
    TRecordBatch batch = recorder_.TakePending();
    bool handed = true;
    if (!batch.Empty()) {
        if (TRecordWriter* writer = Writer())
            writer->Post(std::move(batch));
        else {
            recorder_.PutBack(std::move(batch));
            handed = false;
        }
    }
    // While a run goes on its running time keeps coming.
    if (recorder_.Running() && !timer_.isActive())
        timer_.start();
    return handed;
}

void TRecordKeeper::Write()
{
    HandOver();
}

bool TRecordKeeper::Finish()
{
    // HandOver runs before the wait, so the last pending batch is part of what is waited for; the
    // wait runs even when nothing could be handed over.
    const bool handed = HandOver();
    return WaitUntilWritten() && handed;
}

bool TRecordKeeper::WaitUntilWritten()
{
    // Without a writer nothing was ever handed over, so there is nothing to wait for.
    const bool written = !writer_ || writer_->Flush();
    TellProblems();
    return written;
}

std::vector<TMinuteRecord> TRecordKeeper::Minutes(std::int64_t fromMinute, std::int64_t toMinute)
{
    std::vector<TMinuteRecord> rows;
    if (TRecordWriter* writer = Writer())
        writer->Read([&](IRecordStore* store, const TRecordBatch& unwritten) {
            if (store)
                rows = store->Minutes(fromMinute, toMinute);
            AddMinutes(rows, unwritten.Minutes, fromMinute, toMinute);
        });
    TellProblems();
    // Pending rows come last; PeekPending first books the running time up to now, so a run that is
    // still going shows in its current minute.
    AddMinutes(rows, recorder_.PeekPending().Minutes, fromMinute, toMinute);
    return rows;
}

std::vector<TStoppageRecord> TRecordKeeper::Spans(bool losses, std::int64_t fromMs, std::int64_t toMs)
{
    std::vector<TStoppageRecord> rows;
    if (TRecordWriter* writer = Writer())
        writer->Read([&](IRecordStore* store, const TRecordBatch& unwritten) {
            if (store)
                rows = losses ? store->Losses(fromMs, toMs) : store->Stoppages(fromMs, toMs);
            AddSpans(rows, losses ? unwritten.Losses : unwritten.Stoppages, fromMs, toMs);
        });
    TellProblems();
    const TRecordBatch pending = recorder_.PeekPending();
    AddSpans(rows, losses ? pending.Losses : pending.Stoppages, fromMs, toMs);
    return rows;
}

std::vector<TStoppageRecord> TRecordKeeper::Stoppages(std::int64_t fromMs, std::int64_t toMs)
{
    return Spans(false, fromMs, toMs);
}

std::vector<TLossRecord> TRecordKeeper::Losses(std::int64_t fromMs, std::int64_t toMs)
{
    return Spans(true, fromMs, toMs);
}
