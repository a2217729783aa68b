#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The command line's export: piececount --export-csv FILE [--from YYYY-MM-DD]
// [--to YYYY-MM-DD]. Writes the user's shift record as CSV to FILE ("-" for
// standard output) without opening a window and without changing the record.

// Runs the export of the record at databasePath; messages go to standard
// error. Returns the process's exit code: 0 done, 1 the export failed,
// 2 the arguments were wrong.
int RunCsvExport(const QStringList& arguments, const QString& databasePath);
