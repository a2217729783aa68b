#pragma once

#include "record/RecordSource.h"

#include <QtCore/QDate>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QIODevice;

// The recorded minutes as CSV (RFC 4180, UTF-8, CR LF line ends): a header
// row, then one row per minute that has pieces or running time, in time
// order: its local time in ISO 8601 with the offset it had, the pieces and
// the running seconds.
class TCsvExport {
public:
    static constexpr const char* Header = "local_time,pieces,running_seconds";

    // One field, quoted when it holds a comma, a quotation mark, CR or LF.
    static std::string Field(std::string_view text);
    // "2026-12-11T14:03:00+01:00"
    static std::string LocalTime(std::int64_t utcMinute, std::int32_t offsetSeconds);

    // Writes the minutes whose local date lies in [from, to] (either end
    // open when empty); returns the number of rows, or -1 if writing failed.
    static std::int64_t Write(IRecordSource& source, const std::optional<QDate>& from, const std::optional<QDate>& to,
                              QIODevice& out);
    // Writes the minutes that begin in [fromUtcMs, toUtcMs); returns the
    // number of rows, or -1 if writing failed.
    static std::int64_t WriteSpan(IRecordSource& source, std::int64_t fromUtcMs, std::int64_t toUtcMs, QIODevice& out);

private:
    // The header and the rows of the minutes in [fromMinute, toMinute) that
    // `keep` takes.
    static std::int64_t WriteRows(IRecordSource& source, std::int64_t fromMinute, std::int64_t toMinute,
                                  const std::function<bool(const TMinuteRecord&)>& keep, QIODevice& out);
};
