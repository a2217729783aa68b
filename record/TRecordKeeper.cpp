#include "record/TRecordKeeper.h"

#include <QtCore/QDir>

#include <algorithm>
#include <map>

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
    Write();
}

bool TRecordKeeper::Open()
{
    if (store_ && store_->IsOpen())
        return true;
    if (!store_ && makeStore_) {
        store_ = makeStore_(makeProblem_);
        // Made once: a module that cannot be loaded is not tried again.
        makeStore_ = nullptr;
    }
    if (!store_) {
        Tell(QStringLiteral("The shift record cannot be kept; counting goes on.\n%1").arg(makeProblem_));
        return false;
    }
    const bool ok = store_->Open();
    if (!ok)
        Tell(QStringLiteral("The shift record cannot be kept; counting goes on.\n%1").arg(store_->Problem()));
    else if (!store_->MovedAside().isEmpty())
        Tell(QStringLiteral("The shift record was damaged. It was moved to %1 and a new one was started.")
                 .arg(QDir::toNativeSeparators(store_->MovedAside())));
    return ok;
}

void TRecordKeeper::Tell(const QString& text)
{
    if (told_)
        return;
    told_ = true;
    if (OnProblem)
        OnProblem(text);
}

void TRecordKeeper::WriteSoon()
{
    // After the window has done its part: a reset's protocol line comes
    // after the count is set.
    if (writeQueued_)
        return;
    writeQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { Write(); }, Qt::QueuedConnection);
}

bool TRecordKeeper::Write()
{
    writeQueued_ = false;
    timer_.stop();
    TRecordBatch batch = recorder_.TakePending();
    bool ok = true;
    if (!batch.Empty()) {
        if (!Open())
            ok = false;
        else if (!store_->Write(batch)) {
            // A damaged file is moved aside and the batch goes to a new one.
            ok = store_->Damaged() && store_->Renew() && store_->Write(batch);
            if (ok)
                Tell(QStringLiteral("The shift record was damaged. It was moved to %1 and a new one was started.")
                         .arg(QDir::toNativeSeparators(store_->MovedAside())));
        }
        if (ok)
            ++writes_;
        else {
            // A store that could not be opened was told of already.
            if (store_)
                Tell(QStringLiteral("The shift record cannot be written; counting goes on.\n%1").arg(store_->Problem()));
            recorder_.PutBack(std::move(batch));
        }
    }
    // While a run goes on its running time keeps coming.
    if (recorder_.Running() && !timer_.isActive())
        timer_.start();
    return ok;
}

std::vector<TMinuteRecord> TRecordKeeper::Minutes(std::int64_t fromMinute, std::int64_t toMinute)
{
    std::vector<TMinuteRecord> stored = Open() ? store_->Minutes(fromMinute, toMinute) : std::vector<TMinuteRecord>{};
    const TRecordBatch pending = recorder_.PeekPending();
    std::map<std::int64_t, TMinuteRecord> extra;
    for (const TMinuteRecord& m : pending.Minutes)
        if (m.UtcMinute >= fromMinute && m.UtcMinute < toMinute)
            extra.emplace(m.UtcMinute, m);
    if (extra.empty())
        return stored;
    for (TMinuteRecord& m : stored) {
        if (auto it = extra.find(m.UtcMinute); it != extra.end()) {
            m.Pieces += it->second.Pieces;
            m.RunningMs += it->second.RunningMs;
            extra.erase(it);
        }
    }
    for (auto& [key, m] : extra)
        stored.push_back(m);
    std::sort(stored.begin(), stored.end(),
              [](const TMinuteRecord& a, const TMinuteRecord& b) { return a.UtcMinute < b.UtcMinute; });
    return stored;
}

std::vector<TStoppageRecord> TRecordKeeper::Stoppages(std::int64_t fromMs, std::int64_t toMs)
{
    std::vector<TStoppageRecord> out = Open() ? store_->Stoppages(fromMs, toMs) : std::vector<TStoppageRecord>{};
    for (const TStoppageRecord& s : recorder_.PeekPending().Stoppages) {
        if (s.BeginUtcMs >= toMs || (s.EndUtcMs != TStoppageRecord::Open && s.EndUtcMs <= fromMs))
            continue;
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const TStoppageRecord& o) { return o.BeginUtcMs == s.BeginUtcMs; });
        if (same != out.end())
            *same = s;
        else
            out.push_back(s);
    }
    std::sort(out.begin(), out.end(),
              [](const TStoppageRecord& a, const TStoppageRecord& b) { return a.BeginUtcMs < b.BeginUtcMs; });
    return out;
}
