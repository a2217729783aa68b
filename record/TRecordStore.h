#pragma once

#include "record/RecordSource.h"
#include "record/RecordTypes.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

// The shift record on disk: an SQLite database in WAL mode, written in one
// transaction per batch. The schema carries a version and is brought forward
// when it is older than this program's. A file that is not a database, or a
// damaged one, is renamed aside with a time stamp and a new one is started.
class TRecordStore final : public IRecordSource {
public:
    enum class TMode { ReadWrite, ReadOnly };
    static constexpr int SchemaVersion = 2;

    explicit TRecordStore(QString path, TMode mode = TMode::ReadWrite);
    ~TRecordStore() override;
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    // Opens the file, creating it and its folder if needed (read-write only),
    // and brings its schema forward. False with Problem() set if it cannot
    // be used; a read-only store of a missing file opens empty.
    bool Open();
    bool IsOpen() const { return open_; }
    // Writes the batch in one transaction; false with Problem() set if it
    // did not reach the disk (nothing of it is kept then).
    bool Write(const TRecordBatch& batch);

    std::vector<TMinuteRecord> Minutes(std::int64_t fromMinute, std::int64_t toMinute) override;
    std::vector<TStoppageRecord> Stoppages(std::int64_t fromMs, std::int64_t toMs) override;
    std::vector<TEventRecord> Events(std::int64_t fromMs, std::int64_t toMs);

    // The last failure came from a damaged file (or one that is no database).
    bool Damaged() const;
    // Moves a damaged file aside and starts a new one.
    bool Renew();

    const QString& Path() const { return path_; }
    // The last failure, in words for the user.
    const QString& Problem() const { return problem_; }
    // Where a damaged file was moved, empty if none was.
    const QString& MovedAside() const { return movedAside_; }
    // The time stamp for a damaged file's new name ("20261211T140327Z").
    std::function<QString()> StampNow;

    // The record of the program `exeBaseName` of this user:
    // ${XDG_DATA_HOME:-~/.local/share}/<base>/<base>.sqlite, or
    // %LOCALAPPDATA%\<base>\<base>.sqlite on Windows.
    static QString DefaultPath(const QString& exeBaseName);

private:
    bool OpenConnection();
    void CloseConnection();
    bool Migrate();
    bool MoveAside();
    bool Fail(const QString& what, const class QSqlError& error);

    QString path_;
    TMode mode_;
    QString connection_;
    bool open_ = false;
    bool empty_ = false; // read-only store of a missing file
    int lastErrorCode_ = 0;
    QString problem_;
    QString movedAside_;
};
