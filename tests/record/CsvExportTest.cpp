/*
 * Tests the CSV export of the minute record: how fields are quoted, how a local time carries its
 * offset and which minutes the date filters select. It also runs RunCsvExport as a command on an
 * SQLite record in a temporary folder. The command cases check exit codes, that no output file is
 * left after a failure, that the record file is read but not changed, and that crafted rows are
 * clamped. The last test checks that neither the CSV text nor the stored integers change with the
 * locale.
 */
#include "record/sqlite/ExportCommand.h"
#include "record/TCsvExport.h"
#include "record/TDayHistory.h"
#include "record/sqlite/TRecordStore.h"
#include "tests/LocaleScope.h"
#include "tests/platform/HostileFiles.h"
#include "tests/platform/TempFolder.h"
#include "tests/record/MemorySource.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <locale>

TEST(CsvExportTest, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    // A field is quoted only for a comma, a double quote or a line break, and each inner quote is
    // doubled.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-12-11T14:03:00+01:00", "2026-12-11T14:03:00+01:00"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"\xc3\xa4rger", "\xc3\xa4rger"}, // UTF-8 passes as it is
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TCsvExport::Field(in), out) << in;
}

TEST(CsvExportTest, LocalTimeCarriesItsOffset)
{
    const std::int64_t minute = 1796994180 / 60; // 2026-12-11T13:03:00Z
    // LocalTime takes minutes since the epoch and an offset in seconds, shifts the UTC time by the
    // offset and writes the offset as ±hh:mm.
    EXPECT_EQ(TCsvExport::LocalTime(minute, 3600), "2026-12-11T14:03:00+01:00");
    EXPECT_EQ(TCsvExport::LocalTime(minute, 0), "2026-12-11T13:03:00+00:00");
    // A negative offset that is not a whole number of hours: 13:03 minus 3:30 is 09:33.
    EXPECT_EQ(TCsvExport::LocalTime(minute, -(3 * 3600 + 30 * 60)), "2026-12-11T09:33:00-03:30");
    // +14:00 carries 13:03 past midnight into the next date.
    EXPECT_EQ(TCsvExport::LocalTime(minute, 14 * 3600), "2026-12-12T03:03:00+14:00");
}

// The dates select by the local date each minute had; empty minutes are left out.
TEST(CsvExportTest, DateFiltersAreInclusiveLocalDates)
{
    const QTimeZone zone("America/New_York");
    TMemorySource s;
    s.Add(QDateTime(QDate(2026, 12, 10), QTime(23, 59), zone), 1);
    // 1499 running ms comes out as 1 second, where 1500 in the crafted rows below gives 2.
    s.Add(QDateTime(QDate(2026, 12, 11), QTime(0, 0), zone), 2, 1499);
    // A minute with no pieces and no running time gets no row.
    s.Add(QDateTime(QDate(2026, 12, 11), QTime(12, 0), zone), 0, 0);
    s.Add(QDateTime(QDate(2026, 12, 12), QTime(23, 59), zone), 3);
    s.Add(QDateTime(QDate(2026, 12, 13), QTime(0, 0), zone), 4);

    // Exports into a memory buffer and gives back the bytes written.
    auto run = [&](std::optional<QDate> from, std::optional<QDate> to) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        TCsvExport::Write(s, from, to, out);
        return out.data().toStdString();
    };
    // Both dates are inclusive and are compared with the New York date, so 23:59 on the 12th is in
    // and 00:00 on the 13th is out.
    EXPECT_EQ(run(QDate(2026, 12, 11), QDate(2026, 12, 12)), "local_time,pieces,running_seconds\r\n"
                                                             "2026-12-11T00:00:00-05:00,2,1\r\n"
                                                             "2026-12-12T23:59:00-05:00,3,60\r\n");
    EXPECT_EQ(run(std::nullopt, QDate(2026, 12, 10)),
              "local_time,pieces,running_seconds\r\n2026-12-10T23:59:00-05:00,1,60\r\n");
    EXPECT_EQ(run(QDate(2026, 12, 13), std::nullopt),
              "local_time,pieces,running_seconds\r\n2026-12-13T00:00:00-05:00,4,60\r\n");
    // Four rows without filters: three of 32 bytes, such as "2026-12-10T23:59:00-05:00,1,60" with
    // CRLF, and the 31-byte row whose running seconds is 1.
    EXPECT_EQ(run(std::nullopt, std::nullopt).size(),
              std::string("local_time,pieces,running_seconds\r\n").size() + 3 * 32 + 31);
}

namespace {

class ExportCommandTest : public ::testing::Test {
protected:
    QString Db() const { return QString::fromStdString((dir.Path() / "count.sqlite").string()); }
    // The program name goes first, in the place of an argument vector's first entry, and the
    // record is always Db().
    int Run(QStringList args) { return RunCsvExport(QStringList{QStringLiteral("piececount")} + args, Db()); }
    // Runs statements on the record with a connection of its own; gives the
    // first value of each that has a row.
    QStringList Raw(const QStringList& statements)
    {
        QStringList values;
        {
            // A connection named "raw" of its own, apart from any connection the store opens.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(Db());
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& statement : statements) {
                EXPECT_TRUE(q.exec(statement)) << statement.toStdString();
                // Only statements that return a row add a value; INSERTs add nothing.
                if (q.next())
                    values << q.value(0).toString();
            }
        }
        // Called after the block so that no QSqlDatabase object for the connection is still alive,
        // which Qt needs before it removes one.
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return values;
    }

    TTempFolder dir;
};

} // namespace

TEST_F(ExportCommandTest, WritesTheFileAndLeavesTheRecordAsItWas)
{
    {
        TRecordStore store(Db());
        ASSERT_TRUE(store.Open());
        TRecordBatch b;
        b.Minutes = {{29443000, 3600, 7, 60000}, {29443001, 3600, 5, 30000}};
        ASSERT_TRUE(store.Write(b));
    }
    // The time and the bytes are taken before the export and must be the same afterwards, so the
    // export must not write to the record.
    const auto before = std::filesystem::last_write_time(dir.Path() / "count.sqlite");
    const std::string content = ReadWholeFile(dir.Path() / "count.sqlite");
    const std::string out = (dir.Path() / "out.csv").string();

    ASSERT_EQ(Run({QStringLiteral("--export-csv"), QString::fromStdString(out)}), 0);
    // Minute 29443000 is 12:40 UTC, so 13:40 at offset 3600; 30000 ms gives 30 seconds.
    EXPECT_EQ(ReadWholeFile(out), "local_time,pieces,running_seconds\r\n"
                                  "2025-12-24T13:40:00+01:00,7,60\r\n"
                                  "2025-12-24T13:41:00+01:00,5,30\r\n");
    EXPECT_EQ(ReadWholeFile(dir.Path() / "count.sqlite"), content);
    EXPECT_EQ(std::filesystem::last_write_time(dir.Path() / "count.sqlite"), before);
}

// Bad input: a clear message (tested by hand) and a non-zero exit, and no
// file left behind.
TEST_F(ExportCommandTest, BadArgumentsAndUnwritableFilesFail)
{
    const QString out = QString::fromStdString((dir.Path() / "out.csv").string());
    const QString nowhere = QString::fromStdString((dir.Path() / "missing" / "out.csv").string());
    // Exit code 2 for a missing path, an impossible date, a non-ISO date, a from after to and an
    // unknown option; 1 for an output folder that does not exist.
    const std::pair<QStringList, int> cases[] = {
        {{QStringLiteral("--export-csv")}, 2},
        {{QStringLiteral("--export-csv"), out, QStringLiteral("--from"), QStringLiteral("2026-02-30")}, 2},
        {{QStringLiteral("--export-csv"), out, QStringLiteral("--to"), QStringLiteral("11.12.2026")}, 2},
        {{QStringLiteral("--export-csv"), out, QStringLiteral("--from"), QStringLiteral("2026-12-12"),
          QStringLiteral("--to"), QStringLiteral("2026-12-11")},
         2},
        {{QStringLiteral("--export-csv"), out, QStringLiteral("--bogus")}, 2},
        {{QStringLiteral("--export-csv"), nowhere}, 1},
    };
    for (const auto& [args, code] : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(Run(args), code);
        // Checked after every case, not only those that name out.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // No record yet: said, and no file written; still no record.
    testing::internal::CaptureStderr();
    // No count.sqlite exists yet, so the export fails with 1 and names the record's path with the
    // platform's separators.
    EXPECT_EQ(Run({QStringLiteral("--export-csv"), out, QStringLiteral("--from"), QStringLiteral("2026-12-11")}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "no record at " + QDir::toNativeSeparators(Db()).toStdString() + "\n");
    // The same failure when "-" is the output.
    EXPECT_EQ(Run({QStringLiteral("--export-csv"), QStringLiteral("-")}), 1);
    EXPECT_FALSE(QFileInfo::exists(out));
    // The failed exports must not have created the record either.
    EXPECT_FALSE(QFileInfo::exists(Db()));
}

#ifndef _WIN32
// A pipe, a device or a folder in the record's place: the export refuses it
// at once with exit code 1 (a pipe would block its opening for ever).
TEST_F(ExportCommandTest, NothingButARegularFileIsExported)
{
    const QString out = QString::fromStdString((dir.Path() / "out.csv").string());
    for (THostile kind : AllHostile) {
        SCOPED_TRACE(Name(kind));
        // Each kind of non-regular file is placed where count.sqlite is expected.
        THostileFile hostile(dir.Path() / "count.sqlite", kind);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run({QStringLiteral("--export-csv"), out}), 1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a regular file"), std::string::npos);
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}
#endif

// Rows no program of ours writes (a crafted or damaged file): values out of
// every range, a real, text. They are kept within range before any
// arithmetic: no negated INT_MIN, no sum past 64 bits (a build with
// -fsanitize=undefined shows none), and the export and the day still come out.
TEST_F(ExportCommandTest, CraftedRowsAreClampedBeforeArithmetic)
{
    {
        // Opening the fresh store creates the tables that the raw INSERTs below fill.
        TRecordStore store(Db());
        ASSERT_TRUE(store.Open());
    }
    // Columns are minute, offset seconds, pieces and running ms. The rows hold values at both ends
    // of 32 and 64 bits, text, a real, and a minute far in the future.
    Raw({QStringLiteral("INSERT INTO minutes VALUES (29443000, -2147483648, 9223372036854775807, 9223372036854775807),"
                        " (29443001, 2147483647, 9223372036854775807, 1500), (29443002, 3600, 'many', 1e300),"
                        " (9223372036854775806, 0, 1, -9223372036854775808)"),
         QStringLiteral("INSERT INTO stoppages VALUES (-9223372036854775808, 9223372036854775807, 0)"),
         QStringLiteral("INSERT INTO losses VALUES (29443000000, 1, 0)")});

    const std::string out = (dir.Path() / "out.csv").string();
    ASSERT_EQ(Run({QStringLiteral("--export-csv"), QString::fromStdString(out)}), 0);
    const std::string csv = ReadWholeFile(out);
    // rfind starts before the final CRLF, so it finds the end of the second-to-last line; +2 is
    // where the last line begins.
    const std::size_t lastLine = csv.rfind("\r\n", csv.size() - 3) + 2;
    // The rows show the clamping. Offsets are held to -15:00 and +15:00 and pieces to 2147483647.
    // Running time is held to 2147483647 ms, which rounds to 2147484 s. Text counts as 0, and 1500
    // ms rounds up to 2.
    EXPECT_EQ(csv.substr(0, lastLine), "local_time,pieces,running_seconds\r\n"
                                       "2025-12-23T21:40:00-15:00,2147483647,2147484\r\n"
                                       "2025-12-25T03:41:00+15:00,2147483647,2\r\n"
                                       "2025-12-24T13:42:00+01:00,0,2147484\r\n");
    // The date written for the far-future minute is not fixed here; only the offset and the values
    // are checked.
    EXPECT_TRUE(csv.substr(lastLine).ends_with("+00:00,1,0\r\n")) << "a minute far ahead:\n" << csv;

    TRecordStore store(Db(), TRecordStore::TMode::ReadOnly);
    ASSERT_TRUE(store.Open());
    // A UTC day under the default plan, whose first shift starts at 06:00, with now at 0.
    const TDayHistory day = TDayHistory::Build(store, QDate(2025, 12, 24), QTimeZone::utc(),
                                               TShiftPlan::ParseOrDefault(QString()), 0);
    ASSERT_FALSE(day.Shifts.empty());
    // Two clamped counts need 64 bits to add; 'many' counts 0.
    EXPECT_EQ(day.Shifts[0].Pieces, 2 * 2147483647LL) << "06:00-14:00 UTC holds the first three";
    ASSERT_EQ(day.StoppageSpans.size(), 1u);
    // The stoppage from the lowest to the highest time is clipped to the day's span.
    EXPECT_EQ(day.StoppageSpans[0], (TTimeSpan{day.BeginUtcMs, day.EndUtcMs}));
    EXPECT_TRUE(day.LossSpans.empty()) << "a loss that ends before it begins lasts nothing";
}

// What goes to the CSV file and the database is the same under every
// locale: no decimal comma, no thousands separator, no other digits.
TEST_F(ExportCommandTest, NumbersAreTheSameUnderEveryLocale)
{
    for (const char* name : ForeignNumberLocales) {
        SCOPED_TRACE(name);
        TLocaleScope locale(name);
        ASSERT_TRUE(locale.Took());

        TMemorySource source;
        // -12600 s is -03:30, and 3599500 ms rounds to 3600 s.
        source.minutes.push_back({29443000, -12600, 1234567, 3599500});
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_EQ(TCsvExport::Write(source, std::nullopt, std::nullopt, buffer), 1);
        EXPECT_EQ(buffer.data().toStdString(),
                  "local_time,pieces,running_seconds\r\n2025-12-24T09:10:00-03:30,1234567,3600\r\n");

        // Each locale starts from an empty record.
        std::filesystem::remove_all(dir.Path() / "count.sqlite");
        {
            TRecordStore store(Db());
            ASSERT_TRUE(store.Open());
            TRecordBatch batch;
            batch.Minutes = {{29443000, -12600, 1234567, 3599500}};
            // A negative count and 13-digit millisecond times, so signs and large values also pass
            // through the database writes.
            batch.Events = {{1766567400123, -12600, "STOP", -1234567}};
            batch.Stoppages = {{1766567400123, 1766571000456, -12600}};
            ASSERT_TRUE(store.Write(batch));
        }
        // typeof shows that the values were stored as integers, not as text written under the
        // locale.
        const QStringList stored = Raw(
            {QStringLiteral("SELECT typeof(pieces) || ' ' || pieces || ' ' || running_ms FROM minutes"),
             QStringLiteral("SELECT typeof(count) || ' ' || count || ' ' || utc_ms FROM events"),
             QStringLiteral("SELECT typeof(end_ms) || ' ' || begin_ms || ' ' || end_ms FROM stoppages")});
        EXPECT_EQ(stored, (QStringList{QStringLiteral("integer 1234567 3599500"),
                                       QStringLiteral("integer -1234567 1766567400123"),
                                       QStringLiteral("integer 1766567400123 1766571000456")}));
    }
}
