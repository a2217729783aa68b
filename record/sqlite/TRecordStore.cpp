/*
 * Keeps the shift record in an SQLite database through Qt SQL, under a connection name unique to
 * each store. Open first refuses files that are not regular, prepares folder and file in
 * read-write mode, opens the connection and brings the schema forward; a corrupt or non-database
 * error code then lets Renew move the file aside and start again. Write puts a whole batch in one
 * transaction, and the four readers go through Select, clamping every value read. Fail stores the
 * native error code and the message that Damaged() and Problem() report.
 */
#include "record/sqlite/TRecordStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// SQLite's primary result codes for a file that is damaged or no database.
constexpr int kSqliteCorrupt = 11;
// These are primary codes; NativeCode reduces an extended code to its low byte before they are
// compared.
constexpr int kSqliteNotADatabase = 26;

// Each step brings the schema from version i to i + 1.
const char* const kMigrations[][4] = {
    // 0 -> 1: minutes and protocol events.
    {"CREATE TABLE minutes (utc_minute INTEGER PRIMARY KEY, utc_offset INTEGER NOT NULL,"
     " pieces INTEGER NOT NULL DEFAULT 0, running_ms INTEGER NOT NULL DEFAULT 0)",
     "CREATE TABLE events (id INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL, utc_offset INTEGER NOT NULL,"
     " word TEXT NOT NULL, count INTEGER NOT NULL)",
     "CREATE INDEX events_time ON events (utc_ms)", nullptr},
    // 1 -> 2: stoppages.
    {"CREATE TABLE stoppages (begin_ms INTEGER PRIMARY KEY, end_ms INTEGER, utc_offset INTEGER NOT NULL)", nullptr,
     nullptr, nullptr},
    // 2 -> 3: losses of the port.
    {"CREATE TABLE losses (begin_ms INTEGER PRIMARY KEY, end_ms INTEGER, utc_offset INTEGER NOT NULL)", nullptr,
     nullptr, nullptr},
};
// The losses table arrives with the step from version 2 to 3, so a file read as it is below that
// version has no such table.
constexpr int kLossesSince = 3;
// One row of statements per version step: raising SchemaVersion without adding its row stops the
// build.
static_assert(std::size(kMigrations) == TRecordStore::SchemaVersion);

// The range of values a real record holds. What is read is kept within it,
// so that its readers' arithmetic (sums, differences, negations) stays in
// range whatever a damaged or crafted file holds.
constexpr std::int64_t kMaxMinute = 100'000'000'000; // about 190,000 years either side of 1970
// 6e15 ms, far within int64, so that sums and differences of two such values stay in range.
constexpr std::int64_t kMaxMs = kMaxMinute * 60000;
constexpr std::int64_t kMaxOffset = std::int64_t{15} * 3600; // wider than any zone's offset from UTC
constexpr std::int64_t kMaxPerMinute = std::numeric_limits<std::int32_t>::max(); // pieces or running ms of a minute
constexpr std::int64_t kMinCount = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// A value of a column within [low, high]: a real is clamped before it is
// converted, text that is no number counts as 0.
std::int64_t Clamped(const QVariant& value, std::int64_t low, std::int64_t high)
{
    // A real is compared with the bounds while still a double, because converting a double outside
    // the int64 range is undefined behaviour; for example 1e30 with high kMaxMs returns kMaxMs.
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // NaN fails every comparison and would slip past both bound tests, so it is taken as 0 and
        // then clamped into [low, high].
        if (std::isnan(d))
            return std::clamp<std::int64_t>(0, low, high);
        if (d <= static_cast<double>(low))
            return low;
        if (d >= static_cast<double>(high))
            return high;
        // Truncates toward zero: 12.9 becomes 12, -12.9 becomes -12.
        return static_cast<std::int64_t>(d);
    }
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    // Integers and numeric text convert directly ("42" gives 42); text such as "abc" fails the
    // conversion and counts as 0.
    return std::clamp<std::int64_t>(ok ? n : 0, low, high);
}

std::int32_t ClampedOffset(const QVariant& value)
{
    return static_cast<std::int32_t>(Clamped(value, -kMaxOffset, kMaxOffset));
}

// A stoppage's or a loss's row; it never ends before it begins.
TStoppageRecord SpanRow(const QSqlQuery& q)
{
    // An end earlier than the begin is raised to it: begin 5000 and end 3000 give a span from 5000
    // to 5000. A NULL end stays TStoppageRecord::Open.
    const std::int64_t begin = Clamped(q.value(0), -kMaxMs, kMaxMs);
    const std::int64_t end = q.value(1).isNull() ? TStoppageRecord::Open
                                                 : std::max(begin, Clamped(q.value(1), -kMaxMs, kMaxMs));
    return TStoppageRecord{begin, end, ClampedOffset(q.value(2))};
}

// Makes `folder` and the folders above it that are missing, each its
// owner's alone.
bool MakePrivateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // An existing path that is not a folder makes the whole call fail.
    if (info.exists())
        return info.isDir();
    const QString parent = info.absolutePath();
    // The recursion stops at the root, where a path is its own parent.
    if (parent != info.absoluteFilePath() && !MakePrivateFolder(parent))
        return false;
    // mkdir can fail because another process made the folder meanwhile; the isDir check accepts
    // that. Only folders made here get 0700.
    return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QFileInfo(folder).isDir();
}

// The database and its journals, which SQLite keeps beside it.
QStringList DatabaseFiles(const QString& path)
{
    // The -wal and -shm names SQLite uses beside a database in WAL mode.
    return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
}

int NativeCode(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    // The driver's code is the extended one; its low byte is the primary code, e.g. 267 & 0xFF =
    // 11. Text that is no number gives 0, which Damaged() treats as not damaged.
    return ok ? (code & 0xFF) : 0;
}

} // namespace

TRecordStore::TRecordStore(QString path, TMode mode)
    : path_(std::move(path))
    , mode_(mode)
    , connection_(QStringLiteral("record-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // UTC, so names of moved files sort by time.
    StampNow = [] { return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); };
}

TRecordStore::~TRecordStore()
{
    CloseConnection();
}

bool TRecordStore::Fail(const QString& what, const QSqlError& error)
{
    lastErrorCode_ = NativeCode(error);
    // Gives e.g. "Cannot open <path>: <driver text>".
    problem_ = QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path_), error.text());
    return false;
}

bool TRecordStore::Damaged() const
{
    return lastErrorCode_ == kSqliteCorrupt || lastErrorCode_ == kSqliteNotADatabase;
}

void TRecordStore::CloseConnection()
{
    if (QSqlDatabase::contains(connection_)) {
        {
            // The handle must be gone before removeDatabase, since Qt does not drop a connection
            // that is still referenced; the inner block ends it first.
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
    open_ = false;
}

bool TRecordStore::OpenConnection()
{
    lastErrorCode_ = 0;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    if (!db.isValid()) {
        problem_ = QStringLiteral("The SQLite driver of Qt is not installed; the shift record is not kept.");
        QSqlDatabase::removeDatabase(connection_);
        return false;
    }
    db.setDatabaseName(path_);
    // A locked file makes a statement fail after 100 ms instead of blocking.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=100");
    if (mode_ == TMode::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open())
        return Fail(QStringLiteral("Cannot open"), db.lastError());
    QSqlQuery q(db);
    // Reading the schema is the first touch of the file: a file that is
    // no database fails here.
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return Fail(QStringLiteral("Cannot read"), q.lastError());
    if (mode_ == TMode::ReadWrite) {
        // WAL stays recorded in the file. A failure here counts as a read error, so its code can
        // still mark the file damaged.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return Fail(QStringLiteral("Cannot read"), q.lastError());
        // Its result is not checked: if it fails, the default level stays.
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    return true;
}

bool TRecordStore::CheckFiles()
{
    // Opening a pipe waits for a writer, and a device may never end: only
    // regular files (or links to them) are opened.
    for (const QString& file : DatabaseFiles(path_)) {
        const QFileInfo info(file);
        // exists() follows links: a dangling link has exists() false and isSymLink() true, and
        // with isFile() false it is refused. A link to a regular file passes.
        if ((info.exists() || info.isSymLink()) && !info.isFile()) {
            problem_ = QStringLiteral("%1 is not a regular file.").arg(QDir::toNativeSeparators(file));
            return false;
        }
    }
    return true;
}

bool TRecordStore::PrepareFiles()
{
    if (!MakePrivateFolder(QFileInfo(path_).absolutePath())) {
        problem_ = QStringLiteral("Cannot make the folder of %1.").arg(QDir::toNativeSeparators(path_));
        return false;
    }
    // SQLite gives its journals the mode of the database: a new database
    // is made 0600 before SQLite opens it (an empty file is an empty
    // database), and the files of an older record lose the bits of the
    // group and the others.
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
    for (const QString& file : DatabaseFiles(path_)) {
        const QFile::Permissions permissions = QFile::permissions(file);
        // Only the group and other bits go: 0644 becomes 0600, 0600 is left alone.
        if (permissions & others)
            QFile::setPermissions(file, permissions & ~others);
    }
    if (!QFileInfo::exists(path_)) {
        // Should this fail, SQLite says why when it opens the file.
        QFile file(path_);
        // NewOnly makes no second file if one appeared meanwhile.
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

bool TRecordStore::Open()
{
    // Open may be called again: it drops an earlier connection, problem text and empty state
    // first.
    CloseConnection();
    problem_.clear();
    empty_ = false;
    if (!CheckFiles())
        return false;
    // Reads then return nothing and Write refuses, and no file is made.
    if (mode_ == TMode::ReadOnly && !QFileInfo::exists(path_)) {
        empty_ = true;
        open_ = true;
        return true;
    }
    if (mode_ == TMode::ReadWrite && !PrepareFiles())
        return false;
    if (OpenConnection() && Migrate()) {
        open_ = true;
        return true;
    }
    // Only the corrupt and not-a-database codes lead to Renew, and Renew refuses in read-only
    // mode, so a reader never renames.
    if (Damaged() && Renew())
        return true;
    // A reader of a damaged file lets go of it too: Windows renames no file
    // that is open, and the writer moves it aside.
    CloseConnection();
    return false;
}

bool TRecordStore::Renew()
{
    if (mode_ != TMode::ReadWrite)
        return false;
    CloseConnection();
    if (!MoveAside() || !PrepareFiles())
        return false;
    if (!OpenConnection() || !Migrate()) {
        CloseConnection();
        return false;
    }
    open_ = true;
    return true;
}

bool TRecordStore::MoveAside()
{
    // path_ plus ".corrupt-" plus StampNow(); two renewals with the same stamp would collide and
    // fail the rename.
    const QString aside = path_ + QStringLiteral(".corrupt-") + StampNow();
    if (!QFile::rename(path_, aside)) {
        problem_ = QStringLiteral("%1 is damaged and cannot be moved aside.").arg(QDir::toNativeSeparators(path_));
        return false;
    }
    // The journal belongs to the damaged file.
    QFile::rename(path_ + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
    QFile::remove(path_ + QStringLiteral("-shm"));
    movedAside_ = aside;
    return true;
}

bool TRecordStore::Migrate()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return Fail(QStringLiteral("Cannot read"), q.lastError());
    // A new empty file has user_version 0, so every step runs.
    const int version = q.value(0).toInt();
    version_ = version;
    if (version > SchemaVersion) {
        // Its tables keep the columns this program reads: reading goes on.
        if (mode_ == TMode::ReadOnly)
            return true;
        problem_ = QStringLiteral("%1 was written by a newer version of the program (schema %2); it is left as it is.")
                       .arg(QDir::toNativeSeparators(path_))
                       .arg(version);
        return false;
    }
    // A read-only store of an older file reads it as it is; version_ keeps the older number, which
    // Losses checks.
    if (version == SchemaVersion || mode_ == TMode::ReadOnly)
        return true;
    // All steps and the version bump share one transaction: a failure leaves the file at its old
    // version.
    if (!db.transaction())
        return Fail(QStringLiteral("Cannot write"), db.lastError());
    for (int v = version; v < SchemaVersion; ++v) {
        for (const char* statement : kMigrations[v]) {
            // The nullptr entries only pad rows to four and are skipped.
            if (statement && !q.exec(QString::fromLatin1(statement))) {
                Fail(QStringLiteral("Cannot bring forward"), q.lastError());
                db.rollback();
                return false;
            }
        }
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion)) || !db.commit()) {
        Fail(QStringLiteral("Cannot write"), q.lastError().isValid() ? q.lastError() : db.lastError());
        db.rollback();
        return false;
    }
    version_ = SchemaVersion;
    return true;
}

bool TRecordStore::Write(const TRecordBatch& batch)
{
    // An empty batch succeeds even on a closed store.
    if (batch.Empty())
        return true;
    if (!open_ || empty_ || mode_ == TMode::ReadOnly) {
        // An earlier problem, such as one from a failed Open, is kept rather than overwritten.
        if (problem_.isEmpty())
            problem_ = QStringLiteral("The shift record is not open.");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction())
        return Fail(QStringLiteral("Cannot write"), db.lastError());
    QSqlQuery m(db);
    QSqlQuery e(db);
    QSqlQuery s(db);
    QSqlQuery l(db);
    QSqlQuery* failed = nullptr;
    // All four statements are prepared before any row; preparing stops at the first failure. A
    // minute already stored adds up: 10 stored pieces and 3 in the batch give 13. Spans are keyed
    // by begin_ms, so a span written open and later with its end replaces the row.
    for (auto [query, sql] : {std::pair{&m, "INSERT INTO minutes (utc_minute, utc_offset, pieces, running_ms)"
                                            " VALUES (?, ?, ?, ?) ON CONFLICT (utc_minute) DO UPDATE SET"
                                            " pieces = pieces + excluded.pieces,"
                                            " running_ms = running_ms + excluded.running_ms"},
                              std::pair{&e, "INSERT INTO events (utc_ms, utc_offset, word, count) VALUES (?, ?, ?, ?)"},
                              std::pair{&s, "INSERT OR REPLACE INTO stoppages (begin_ms, end_ms, utc_offset)"
                                            " VALUES (?, ?, ?)"},
                              std::pair{&l, "INSERT OR REPLACE INTO losses (begin_ms, end_ms, utc_offset)"
                                            " VALUES (?, ?, ?)"}}) {
        if (!failed && !query->prepare(QString::fromLatin1(sql)))
            failed = query;
    }
    // After any failure every loop breaks at once, leaving one Fail and one rollback below.
    for (const TMinuteRecord& r : batch.Minutes) {
        if (failed)
            break;
        m.bindValue(0, qint64(r.UtcMinute));
        m.bindValue(1, r.OffsetSeconds);
        m.bindValue(2, qint64(r.Pieces));
        m.bindValue(3, qint64(r.RunningMs));
        if (!m.exec())
            failed = &m;
    }
    for (const TEventRecord& r : batch.Events) {
        if (failed)
            break;
        e.bindValue(0, qint64(r.UtcMs));
        e.bindValue(1, r.OffsetSeconds);
        e.bindValue(2, QString::fromStdString(r.Word));
        e.bindValue(3, r.Count);
        if (!e.exec())
            failed = &e;
    }
    for (auto [query, spans] : {std::pair{&s, &batch.Stoppages}, std::pair{&l, &batch.Losses}}) {
        for (const TStoppageRecord& r : *spans) {
            if (failed)
                break;
            query->bindValue(0, qint64(r.BeginUtcMs));
            // The Open marker is stored as NULL.
            query->bindValue(1, r.EndUtcMs == TStoppageRecord::Open ? QVariant() : QVariant(qint64(r.EndUtcMs)));
            query->bindValue(2, r.OffsetSeconds);
            if (!query->exec())
                failed = query;
        }
    }
    if (failed) {
        Fail(QStringLiteral("Cannot write"), failed->lastError());
        // The rollback undoes every row of the batch, so a batch is stored whole or not at all.
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        Fail(QStringLiteral("Cannot write"), db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

template <class T, class Row>
std::vector<T> TRecordStore::Select(const char* sql, std::int64_t first, std::int64_t second, Row row)
{
    std::vector<T> out;
    // A closed store or one of a missing file returns no rows and sets no problem.
    if (!open_ || empty_)
        return out;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    q.prepare(QString::fromLatin1(sql));
    q.bindValue(0, qint64(first));
    q.bindValue(1, qint64(second));
    // On failure Problem() is set and the rows come back empty.
    if (!q.exec()) {
        Fail(QStringLiteral("Cannot read"), q.lastError());
        return out;
    }
    while (q.next())
        out.push_back(row(q));
    return out;
}

std::vector<TMinuteRecord> TRecordStore::Minutes(std::int64_t fromMinute, std::int64_t toMinute)
{
    // A half-open range: fromMinute included, toMinute not.
    return Select<TMinuteRecord>("SELECT utc_minute, utc_offset, pieces, running_ms FROM minutes"
                                 " WHERE utc_minute >= ? AND utc_minute < ? ORDER BY utc_minute",
                                 fromMinute, toMinute, [](const QSqlQuery& q) {
                                     return TMinuteRecord{
                                         Clamped(q.value(0), -kMaxMinute, kMaxMinute), ClampedOffset(q.value(1)),
                                         Clamped(q.value(2), 0, kMaxPerMinute), Clamped(q.value(3), 0, kMaxPerMinute)};
                                 });
}

std::vector<TStoppageRecord> TRecordStore::Stoppages(std::int64_t fromMs, std::int64_t toMs)
{
    // Overlap test: a span is returned when it begins before toMs and has not ended by fromMs, so
    // the parameters go in as (toMs, fromMs). Span 1000–2000 with window 1500–3000 is returned; an
    // open span is returned whenever it began before toMs.
    return Select<TStoppageRecord>("SELECT begin_ms, end_ms, utc_offset FROM stoppages"
                                   " WHERE begin_ms < ? AND (end_ms IS NULL OR end_ms > ?) ORDER BY begin_ms",
                                   toMs, fromMs, SpanRow);
}

std::vector<TLossRecord> TRecordStore::Losses(std::int64_t fromMs, std::int64_t toMs)
{
    // An older record, read as it is, has none.
    if (version_ < kLossesSince)
        return {};
    return Select<TLossRecord>("SELECT begin_ms, end_ms, utc_offset FROM losses"
                               " WHERE begin_ms < ? AND (end_ms IS NULL OR end_ms > ?) ORDER BY begin_ms",
                               toMs, fromMs, SpanRow);
}

std::vector<TEventRecord> TRecordStore::Events(std::int64_t fromMs, std::int64_t toMs)
{
    // id orders events of the same millisecond.
    return Select<TEventRecord>("SELECT utc_ms, utc_offset, word, count FROM events"
                                " WHERE utc_ms >= ? AND utc_ms < ? ORDER BY utc_ms, id",
                                fromMs, toMs, [](const QSqlQuery& q) {
                                    return TEventRecord{
                                        Clamped(q.value(0), -kMaxMs, kMaxMs), ClampedOffset(q.value(1)),
                                        q.value(2).toString().toStdString(),
                                        static_cast<std::int32_t>(Clamped(q.value(3), kMinCount, kMaxCount))};
                                });
}
