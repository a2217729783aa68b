#pragma once

#include "record/RecordSource.h"
#include "record/RecordTypes.h"

#include <QtCore/QString>

#include <cstdint>
#include <vector>

// Where the shift record is kept: opened when first needed, written one
// batch at a time, read by the history window and the export.
class IRecordStore : public IRecordSource {
public:
    // Opens the record, creating it if needed; false with Problem() set if
    // it cannot be used.
    virtual bool Open() = 0;
    virtual bool IsOpen() const = 0;
    // Writes the batch in one transaction; false with Problem() set if it
    // did not reach the disk (nothing of it is kept then).
    virtual bool Write(const TRecordBatch& batch) = 0;
    virtual std::vector<TEventRecord> Events(std::int64_t fromMs, std::int64_t toMs) = 0;
    // The last failure came from a damaged file (or one that is no database).
    virtual bool Damaged() const = 0;
    // Moves a damaged file aside and starts a new one.
    virtual bool Renew() = 0;
    // The last failure, in words for the user.
    virtual const QString& Problem() const = 0;
    // Where a damaged file was moved, empty if none was.
    virtual const QString& MovedAside() const = 0;
};
