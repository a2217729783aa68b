/*
 * Parses the export command's arguments, then streams the shift record as CSV through
 * TCsvExport::Write, either to standard output or to a file. The checks run in a fixed order:
 * arguments and dates first (exit 2), then the record file's presence, then a read-only
 * TRecordStore that is opened before anything is written (exit 1 on failure). For a file, a
 * QSaveFile holds the output until every row is in and the store reports no problem. Every message
 * goes to standard error through Say.
 */
#include "record/sqlite/ExportCommand.h"

#include "record/TCsvExport.h"
#include "record/sqlite/TRecordStore.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

#include <cstdio>
#include <optional>

namespace {

void Say(const QString& text)
{
    // Flushed at once so that each message is out before the process ends with its code.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

std::optional<QDate> ParseDate(const QString& text)
{
    // The pattern demands exactly four, two and two digits; fromString then turns away days that
    // do not exist, such as 2023-02-30.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDate d = QDate::fromString(text, Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace

int RunCsvExport(const QStringList& arguments, const QString& databasePath)
{
    QString file;
    std::optional<QDate> from;
    std::optional<QDate> to;
    bool haveFile = false;
    const QString usage = QStringLiteral("Usage: piececount --export-csv FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD]");
    // Index 0 is the program's own name. Each later argument must be one of the three options
    // followed by its value; a repeated option overwrites the earlier one.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool last = i + 1 >= arguments.size();
        if (a == QLatin1String("--export-csv") || a == QLatin1String("--from") || a == QLatin1String("--to")) {
            if (last) {
                Say(QStringLiteral("%1 needs a value.\n%2").arg(a, usage));
                return 2;
            }
            // The next argument is taken as the value whatever it looks like: "--from --to" makes
            // "--to" the date, which fails the date check and gives exit 2.
            const QString value = arguments[++i];
            if (a == QLatin1String("--export-csv")) {
                file = value;
                haveFile = true;
                continue;
            }
            const std::optional<QDate> d = ParseDate(value);
            if (!d) {
                Say(QStringLiteral("%1 \"%2\" is not a valid date (YYYY-MM-DD).").arg(a, value));
                return 2;
            }
            (a == QLatin1String("--from") ? from : to) = d;
        } else {
            Say(QStringLiteral("Unknown argument \"%1\".\n%2").arg(a, usage));
            return 2;
        }
    }
    // "--export-csv" with an empty value is refused just like a missing one.
    if (!haveFile || file.isEmpty()) {
        Say(usage);
        return 2;
    }
    // Equal dates pass; only a start strictly after the end is refused.
    if (from && to && *from > *to) {
        Say(QStringLiteral("--from %1 lies after --to %2.")
                .arg(from->toString(Qt::ISODate), to->toString(Qt::ISODate)));
        return 2;
    }

    // Nothing was ever recorded here (or the record is elsewhere): that is
    // said, not exported as an empty file.
    if (const QFileInfo record(databasePath); !record.exists() && !record.isSymLink()) {
        Say(QStringLiteral("no record at %1").arg(QDir::toNativeSeparators(databasePath)));
        return 1;
    }
    // Read-only mode: the store neither creates, migrates nor renames the file, so the export
    // leaves the record as it found it.
    TRecordStore store(databasePath, TRecordStore::TMode::ReadOnly);
    if (!store.Open()) {
        Say(QStringLiteral("Cannot read the shift record. %1").arg(store.Problem()));
        return 1;
    }
    // "-" wraps the process's already open standard output in a QFile.
    if (file == QLatin1String("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly)) {
            Say(QStringLiteral("Cannot write to standard output."));
            return 1;
        }
        // A negative result from Write, or a failed flush, counts as a failed write.
        if (TCsvExport::Write(store, from, to, out) < 0 || !out.flush()) {
            Say(QStringLiteral("Cannot write to standard output: %1").arg(out.errorString()));
            return 1;
        }
        // A query that failed while reading sets Problem() and yields no rows, so the CSV already
        // sent may be short; the exit code is then 1.
        return store.Problem().isEmpty() ? 0 : (Say(store.Problem()), 1);
    }
    // Written whole or not at all.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        Say(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
        return 1;
    }
    // Problem() is checked as well because a failed read returns empty rows, which would otherwise
    // look like a shorter but valid export.
    if (TCsvExport::Write(store, from, to, out) < 0 || !store.Problem().isEmpty()) {
        // cancelWriting leaves any existing file at that path untouched.
        out.cancelWriting();
        Say(store.Problem().isEmpty()
                ? QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), out.errorString())
                : store.Problem());
        return 1;
    }
    // Only commit moves the finished temporary file into place; a failure here also leaves the old
    // file as it was.
    if (!out.commit()) {
        Say(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
        return 1;
    }
    return 0;
}
