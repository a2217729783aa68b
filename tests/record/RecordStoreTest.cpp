/*
 * Tests the SQLite-backed TRecordStore and DefaultRecordPath against files in a temporary folder.
 * The helpers Exec and Query open a separate named Qt SQL connection, so they can prepare or
 * inspect a file outside the store. The tests cover round trips and summing of minutes, bringing a
 * user_version 1 file forward, refusing a newer schema, owner-only permissions, refusing anything
 * but a regular file, moving a damaged file aside, and the default path on each platform. Stores
 * opened ReadOnly are checked to create, rename and write nothing.
 */
#include "record/RecordPath.h"
#include "record/sqlite/TRecordStore.h"
#include "tests/platform/HostileFiles.h"
#include "tests/platform/TempFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

class RecordStoreTest : public ::testing::Test {
protected:
    // The data folder does not exist until something makes it, which lets the missing-file test
    // check that a reader creates nothing.
    QString Path() const { return QString::fromStdString((dir.Path() / "data" / "count.sqlite").string()); }

    // Runs statements on the file with a connection of its own.
    void Exec(const QStringList& statements)
    {
        {
            // The connection is named so it does not replace Qt's default one. The inner scope
            // ends `db` before removeDatabase, because Qt warns if a connection is removed while
            // still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(Path());
            // An ASSERT here returns only from Exec, so the calling test goes on after a failure.
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& s : statements)
                ASSERT_TRUE(q.exec(s)) << s.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }

    // The first value of a query, with a connection of its own.
    QString Query(const QString& statement)
    {
        QString value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(Path());
            if (db.open()) {
                QSqlQuery q(db);
                // The result is empty if the file won't open, the statement fails or no row comes
                // back, and callers cannot tell these cases from an empty value.
                if (q.exec(statement) && q.next())
                    value = q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return value;
    }

    TTempFolder dir;
};

// Holds two adjacent minutes at offset 3600 seconds, two events, one stoppage still open, and no
// losses.
const TRecordBatch kFirst{{{29000000, 3600, 5, 60000}, {29000001, 3600, 2, 30500}},
                          {{1740000000000, 3600, "START", 0}, {1740000030000, 3600, "\"0\"", 0}},
                          {{1740000010000, TStoppageRecord::Open, 3600}},
                          {}};

} // namespace

// What is written comes back: minutes add up across writes, events keep
// their order and words, a stoppage's end replaces its open state.
TEST_F(RecordStoreTest, BatchesRoundTripAndMinutesAddUp)
{
    TRecordStore store(Path());
    ASSERT_TRUE(store.Open()) << store.Problem().toStdString();
    ASSERT_TRUE(store.Write(kFirst));
    TRecordBatch second;
    second.Minutes = {{29000001, 3600, 3, 29500}, {29000100, 7200, 1, 0}};
    second.Stoppages = {{1740000010000, 1740000070000, 3600}};
    ASSERT_TRUE(store.Write(second));

    // Minute 29000001 ends with 2 + 3 = 5 pieces and 30500 + 29500 = 60000 ms, which shows that a
    // second write adds to a minute rather than replacing it.
    const std::vector<TMinuteRecord> expected{{29000000, 3600, 5, 60000}, {29000001, 3600, 5, 60000}};
    EXPECT_EQ(store.Minutes(29000000, 29000002), expected);
    // Widening the end to 29000101 takes in minute 29000100 as a third record.
    EXPECT_EQ(store.Minutes(29000000, 29000101).size(), 3u);
    // The range ends one millisecond after the later event, so both events come back in the order
    // written.
    EXPECT_EQ(store.Events(0, 1740000030001), kFirst.Events);
    // The second batch's stoppage has the same begin as the open one and replaces it, leaving a
    // single closed row.
    EXPECT_EQ(store.Stoppages(1740000000000, 1740000100000),
              (std::vector<TStoppageRecord>{{1740000010000, 1740000070000, 3600}}));
    // A range starting exactly at the stoppage's end finds no overlap.
    EXPECT_TRUE(store.Stoppages(1740000070000, 1740000100000).empty());

    // Another connection, as after a restart, reads the same in WAL mode.
    TRecordStore again(Path(), TRecordStore::TMode::ReadOnly);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Minutes(29000000, 29000002), expected);
    // WAL mode is stored in the file, so a fresh connection reports it.
    EXPECT_EQ(Query(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
}

// A file of the first schema (no stoppages) is brought forward and keeps
// its minutes.
TEST_F(RecordStoreTest, AnOlderSchemaIsBroughtForward)
{
    std::filesystem::create_directories(dir.Path() / "data");
    // Builds the first schema by hand: only minutes and events, user_version 1, and one minute of
    // 7 pieces.
    Exec({QStringLiteral("CREATE TABLE minutes (utc_minute INTEGER PRIMARY KEY, utc_offset INTEGER NOT NULL,"
                         " pieces INTEGER NOT NULL DEFAULT 0, running_ms INTEGER NOT NULL DEFAULT 0)"),
          QStringLiteral("CREATE TABLE events (id INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL,"
                         " utc_offset INTEGER NOT NULL, word TEXT NOT NULL, count INTEGER NOT NULL)"),
          QStringLiteral("INSERT INTO minutes VALUES (100, 0, 7, 60000)"), QStringLiteral("PRAGMA user_version = 1")});
    TRecordStore store(Path());
    ASSERT_TRUE(store.Open()) << store.Problem().toStdString();
    EXPECT_EQ(store.Minutes(0, 1000), (std::vector<TMinuteRecord>{{100, 0, 7, 60000}}));
    TRecordBatch withLoss = kFirst;
    withLoss.Losses = {{1740000080000, TLossRecord::Open, 3600}};
    // This write succeeds only if the migration added the stoppage and loss tables.
    EXPECT_TRUE(store.Write(withLoss));
    EXPECT_EQ(store.Stoppages(0, INT64_MAX).size(), 1u);
    EXPECT_EQ(store.Losses(0, INT64_MAX), withLoss.Losses);
}

// Losses of the port are kept apart from the stoppages, a later state
// replacing the earlier; a reader of an older record finds none.
TEST_F(RecordStoreTest, LossesAreKeptApart)
{
    TRecordStore store(Path());
    ASSERT_TRUE(store.Open()) << store.Problem().toStdString();
    TRecordBatch b;
    b.Losses = {{1740000080000, TLossRecord::Open, 3600}, {1740000200000, 1740000260000, 3600}};
    ASSERT_TRUE(store.Write(b));
    // Same begin, now closed: it replaces the open loss instead of adding a row.
    b.Losses = {{1740000080000, 1740000140000, 3600}};
    ASSERT_TRUE(store.Write(b));
    // The window overlaps both losses, since the first ends after its start and the second begins
    // before its end.
    EXPECT_EQ(store.Losses(1740000100000, 1740000210000),
              (std::vector<TLossRecord>{{1740000080000, 1740000140000, 3600}, {1740000200000, 1740000260000, 3600}}));
    EXPECT_TRUE(store.Stoppages(INT64_MIN, INT64_MAX).empty());

    // The file has no tables, only user_version 2, and a reader must still open it without a
    // problem.
    const QString older = QString::fromStdString((dir.Path() / "older.sqlite").string());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(older);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 2"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    TRecordStore reader(older, TRecordStore::TMode::ReadOnly);
    ASSERT_TRUE(reader.Open());
    EXPECT_TRUE(reader.Losses(INT64_MIN, INT64_MAX).empty());
    EXPECT_TRUE(reader.Problem().isEmpty()) << reader.Problem().toStdString();
}

#ifndef _WIN32
// The record is its owner's business: the folders made for it are 0700, its
// files (the database and SQLite's journals) 0600, and those of an older
// record lose the bits of the group and the others.
TEST_F(RecordStoreTest, TheRecordIsReadableByItsOwnerAlone)
{
    // With umask 022, new folders and files would normally come out 0755 and 0644, so the modes
    // 0700 and 0600 show that the store sets them itself.
    const mode_t saved = ::umask(022);
    const std::filesystem::path deep = dir.Path() / "share" / "count";
    const QString path = QString::fromStdString((deep / "count.sqlite").string());
    {
        TRecordStore store(path);
        ASSERT_TRUE(store.Open()) << store.Problem().toStdString();
        ASSERT_TRUE(store.Write(kFirst));
        const auto mode = [](const std::filesystem::path& p) {
            struct stat st {};
            // Keeps the permission and special bits. A failed stat gives 0, so a missing journal
            // fails its check.
            return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
        };
        // The parent folder made on the way is tightened too, not only the last one.
        EXPECT_EQ(mode(dir.Path() / "share"), 0700u);
        EXPECT_EQ(mode(deep), 0700u);
        for (const char* file : {"count.sqlite", "count.sqlite-wal", "count.sqlite-shm"})
            EXPECT_EQ(mode(deep / file), 0600u) << file;

        // Widens the files as an older record might have them, so the next open must narrow them
        // again.
        for (const char* file : {"count.sqlite", "count.sqlite-wal", "count.sqlite-shm"})
            ::chmod((deep / file).c_str(), 0644);
        TRecordStore again(path);
        ASSERT_TRUE(again.Open());
        for (const char* file : {"count.sqlite", "count.sqlite-wal", "count.sqlite-shm"})
            EXPECT_EQ(mode(deep / file), 0600u) << file << " of an older record";
    }
    ::umask(saved);
}

// Something that is no regular file where the record or its journal should
// be (a pipe would block the opening for ever) is refused at once, by a
// writer and a reader alike, and left as it is.
TEST_F(RecordStoreTest, NothingButARegularFileIsOpened)
{
    std::filesystem::create_directories(dir.Path() / "data");
    // The empty suffix puts the odd file where the record goes. "-wal" puts it at the journal,
    // after an empty regular record file is written so that only the journal is odd.
    for (const char* suffix : {"", "-wal"}) {
        for (THostile kind : AllHostile) {
            for (auto mode : {TRecordStore::TMode::ReadWrite, TRecordStore::TMode::ReadOnly}) {
                SCOPED_TRACE(std::string(Name(kind)) + " as count.sqlite" + suffix +
                             (mode == TRecordStore::TMode::ReadOnly ? ", read" : ", written"));
                const std::filesystem::path file = Path().toStdString() + suffix;
                if (*suffix)
                    WriteWholeFile(Path().toStdString(), "");
                {
                    THostileFile hostile(file, kind);
                    TRecordStore store(Path(), mode);
                    EXPECT_FALSE(store.Open());
                    EXPECT_NE(store.Problem().indexOf(QStringLiteral("is not a regular file")), -1)
                        << store.Problem().toStdString();
                    // symlink_status counts a dangling link as existing, so this checks the store
                    // left the hostile entry in place.
                    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(file)));
                }
                // Clears the empty record file of the "-wal" case; on a missing path this just
                // returns false.
                std::filesystem::remove(Path().toStdString());
                // Any entry still here means that one of the combinations left something behind.
                for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "data"))
                    ADD_FAILURE() << "left behind: " << entry.path();
            }
        }
    }
}
#endif

// A newer program's file is left alone for writing but can still be read.
TEST_F(RecordStoreTest, ANewerSchemaIsNotWritten)
{
    std::filesystem::create_directories(dir.Path() / "data");
    // An extra column and user_version 9 make a schema newer than the store knows.
    Exec({QStringLiteral("CREATE TABLE minutes (utc_minute INTEGER PRIMARY KEY, utc_offset INTEGER NOT NULL,"
                         " pieces INTEGER NOT NULL DEFAULT 0, running_ms INTEGER NOT NULL DEFAULT 0, extra TEXT)"),
          QStringLiteral("INSERT INTO minutes VALUES (100, 0, 7, 60000, 'x')"),
          QStringLiteral("PRAGMA user_version = 9")});
    TRecordStore store(Path());
    EXPECT_FALSE(store.Open());
    EXPECT_NE(store.Problem().indexOf(QStringLiteral("newer")), -1);
    // After a refused Open, Write fails as well.
    EXPECT_FALSE(store.Write(kFirst));
    TRecordStore reader(Path(), TRecordStore::TMode::ReadOnly);
    // Read-only mode reads through the columns it knows and ignores the extra one.
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Minutes(0, 1000).size(), 1u);
}

// A damaged file is renamed aside with a time stamp and a new record starts;
// a reader never renames or creates anything.
TEST_F(RecordStoreTest, ADamagedFileIsMovedAsideWithATimeStamp)
{
    std::filesystem::create_directories(dir.Path() / "data");
    // 4096 bytes that do not form a database.
    const std::string garbage(4096, '\x5a');
    WriteWholeFile(Path().toStdString(), garbage);

    TRecordStore reader(Path(), TRecordStore::TMode::ReadOnly);
    EXPECT_FALSE(reader.Open());
    EXPECT_FALSE(reader.Problem().isEmpty());
    // The reader fails but leaves the bytes exactly as they were.
    EXPECT_EQ(ReadWholeFile(Path().toStdString()), garbage);

    TRecordStore store(Path());
    // A fixed stamp makes the name of the moved file predictable.
    store.StampNow = [] { return QStringLiteral("20261211T140327Z"); };
    ASSERT_TRUE(store.Open()) << store.Problem().toStdString();
    // The moved file is named the path plus ".corrupt-" plus the stamp.
    const std::string aside = Path().toStdString() + ".corrupt-20261211T140327Z";
    EXPECT_EQ(store.MovedAside().toStdString(), aside);
    EXPECT_EQ(ReadWholeFile(aside), garbage);
    EXPECT_TRUE(store.Write(kFirst));
    // The new record holds only kFirst's two minutes.
    EXPECT_EQ(store.Minutes(0, INT64_MAX).size(), 2u);
}

TEST_F(RecordStoreTest, AReaderOfAMissingFileFindsNothingAndCreatesNothing)
{
    TRecordStore reader(Path(), TRecordStore::TMode::ReadOnly);
    ASSERT_TRUE(reader.Open());
    EXPECT_TRUE(reader.Minutes(INT64_MIN, INT64_MAX).empty());
    // A reader does not even create the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "data"));
}

#ifdef _WIN32
TEST(RecordStorePathTest, LiesInTheUsersLocalAppData)
{
    // Forward slashes match the separators in DefaultRecordPath's result.
    const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    ASSERT_FALSE(local.isEmpty());
    EXPECT_EQ(DefaultRecordPath(QStringLiteral("count")), local + QStringLiteral("/count/count.sqlite"));
}
#else
TEST(RecordStorePathTest, FollowsXdgDataHome)
{
    // isNull tells an unset variable apart from one set to empty, so the restore below brings back
    // exactly the original state.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(DefaultRecordPath(QStringLiteral("count")), QStringLiteral("/srv/data/count/count.sqlite"));
    qunsetenv("XDG_DATA_HOME");
    // Without XDG_DATA_HOME, the path falls back to .local/share under the home folder.
    EXPECT_EQ(DefaultRecordPath(QStringLiteral("count")),
              QDir::homePath() + QStringLiteral("/.local/share/count/count.sqlite"));
    if (!saved.isNull())
        qputenv("XDG_DATA_HOME", saved);
}
#endif
