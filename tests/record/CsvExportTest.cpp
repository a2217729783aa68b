#include "record/sqlite/ExportCommand.h"
#include "record/TCsvExport.h"
#include "record/sqlite/TRecordStore.h"
#include "tests/platform/TempFolder.h"
#include "tests/record/MemorySource.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include <filesystem>

TEST(CsvExportTest, FieldsAreQuotedOnlyWhenTheyMustBe)
{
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
    EXPECT_EQ(TCsvExport::LocalTime(minute, 3600), "2026-12-11T14:03:00+01:00");
    EXPECT_EQ(TCsvExport::LocalTime(minute, 0), "2026-12-11T13:03:00+00:00");
    EXPECT_EQ(TCsvExport::LocalTime(minute, -(3 * 3600 + 30 * 60)), "2026-12-11T09:33:00-03:30");
    EXPECT_EQ(TCsvExport::LocalTime(minute, 14 * 3600), "2026-12-12T03:03:00+14:00");
}

// The dates select by the local date each minute had; empty minutes are left out.
TEST(CsvExportTest, DateFiltersAreInclusiveLocalDates)
{
    const QTimeZone zone("America/New_York");
    TMemorySource s;
    s.Add(QDateTime(QDate(2026, 12, 10), QTime(23, 59), zone), 1);
    s.Add(QDateTime(QDate(2026, 12, 11), QTime(0, 0), zone), 2, 1499);
    s.Add(QDateTime(QDate(2026, 12, 11), QTime(12, 0), zone), 0, 0);
    s.Add(QDateTime(QDate(2026, 12, 12), QTime(23, 59), zone), 3);
    s.Add(QDateTime(QDate(2026, 12, 13), QTime(0, 0), zone), 4);

    auto run = [&](std::optional<QDate> from, std::optional<QDate> to) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        TCsvExport::Write(s, from, to, out);
        return out.data().toStdString();
    };
    EXPECT_EQ(run(QDate(2026, 12, 11), QDate(2026, 12, 12)),
              "local_time,pieces,running_seconds\r\n"
              "2026-12-11T00:00:00-05:00,2,1\r\n"
              "2026-12-12T23:59:00-05:00,3,60\r\n");
    EXPECT_EQ(run(std::nullopt, QDate(2026, 12, 10)),
              "local_time,pieces,running_seconds\r\n2026-12-10T23:59:00-05:00,1,60\r\n");
    EXPECT_EQ(run(QDate(2026, 12, 13), std::nullopt),
              "local_time,pieces,running_seconds\r\n2026-12-13T00:00:00-05:00,4,60\r\n");
    EXPECT_EQ(run(std::nullopt, std::nullopt).size(), std::string("local_time,pieces,running_seconds\r\n").size() + 3 * 32 + 31);
}

namespace {

class ExportCommandTest : public ::testing::Test {
protected:
    QString Db() const { return QString::fromStdString((dir.Path() / "count.sqlite").string()); }
    int Run(QStringList args) { return RunCsvExport(QStringList{QStringLiteral("piececount")} + args, Db()); }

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
    const auto before = std::filesystem::last_write_time(dir.Path() / "count.sqlite");
    const std::string content = ReadWholeFile(dir.Path() / "count.sqlite");
    const std::string out = (dir.Path() / "out.csv").string();

    ASSERT_EQ(Run({QStringLiteral("--export-csv"), QString::fromStdString(out)}), 0);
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
    const std::pair<QStringList, int> cases[] = {
        {{QStringLiteral("--export-csv")}, 2},
        {{QStringLiteral("--export-csv"), out, QStringLiteral("--from"), QStringLiteral("2026-02-30")}, 2},
        {{QStringLiteral("--export-csv"), out, QStringLiteral("--to"), QStringLiteral("11.12.2026")}, 2},
        {{QStringLiteral("--export-csv"), out, QStringLiteral("--from"), QStringLiteral("2026-12-12"),
          QStringLiteral("--to"), QStringLiteral("2026-12-11")}, 2},
        {{QStringLiteral("--export-csv"), out, QStringLiteral("--bogus")}, 2},
        {{QStringLiteral("--export-csv"), nowhere}, 1},
    };
    for (const auto& [args, code] : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(Run(args), code);
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // No record yet: only the header, and still no record.
    ASSERT_EQ(Run({QStringLiteral("--export-csv"), out, QStringLiteral("--from"), QStringLiteral("2026-12-11")}), 0);
    EXPECT_EQ(ReadWholeFile(out.toStdString()), "local_time,pieces,running_seconds\r\n");
    EXPECT_FALSE(QFileInfo::exists(Db()));
}
