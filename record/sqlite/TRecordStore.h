#pragma once

#include "record/IRecordStore.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

// The shift record on disk: an SQLite database in WAL mode, written in one
// transaction per batch. The schema carries a version and is brought forward
// when it is older than this program's. A file that is not a database, or a
// damaged one, is renamed aside with a time stamp and a new one is started;
// something that is no regular file (a pipe, a device, a folder) is refused
// and left alone. The record is its owner's business: a folder made for it
// is 0700, its files are 0600. Values read back are kept within the range
// of real ones, so that a crafted or damaged row cannot upset the
// arithmetic of its readers.
class TRecordStore final : public IRecordStore {
public:
    enum class TMode { ReadWrite, ReadOnly };
    static constexpr int SchemaVersion = 3;

    explicit TRecordStore(QString path, TMode mode = TMode::ReadWrite);
    ~TRecordStore() override;
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    // Opens the file, creating it and its folder if needed (read-write only),
    // and brings its schema forward. A read-only store of a missing file
    // opens empty.
    bool Open() override;
    bool IsOpen() const override { return open_; }
    bool Write(const TRecordBatch& batch) override;

    std::vector<TMinuteRecord> Minutes(std::int64_t fromMinute, std::int64_t toMinute) override;
    std::vector<TStoppageRecord> Stoppages(std::int64_t fromMs, std::int64_t toMs) override;
    std::vector<TLossRecord> Losses(std::int64_t fromMs, std::int64_t toMs) override;
    std::vector<TEventRecord> Events(std::int64_t fromMs, std::int64_t toMs) override;

    bool Damaged() const override;
    bool Renew() override;

    const QString& Path() const { return path_; }
    const QString& Problem() const override { return problem_; }
    const QString& MovedAside() const override { return movedAside_; }
    // The time stamp for a damaged file's new name ("20261211T140327Z").
    std::function<QString()> StampNow;

private:
    // Refuses a database or journal that is no regular file.
    bool CheckFiles();
    // Makes the folder and an empty database file (0700, 0600), and takes
    // the bits of the group and the others from files made before.
    bool PrepareFiles();
    bool OpenConnection();
    void CloseConnection();
    bool Migrate();
    bool MoveAside();
    bool Fail(const QString& what, const class QSqlError& error);
    // The rows of `sql` with its two parameters, each made by `row` from the
    // query; empty (with Problem() set) when the query fails.
    template <class T, class Row>
    std::vector<T> Select(const char* sql, std::int64_t first, std::int64_t second, Row row);

    QString path_;
    TMode mode_;
    QString connection_;
    bool open_ = false;
    bool empty_ = false; // read-only store of a missing file
    int lastErrorCode_ = 0;
    int version_ = 0; // of the open file's schema
    QString problem_;
    QString movedAside_;
};
