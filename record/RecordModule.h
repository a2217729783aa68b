#pragma once

#include "record/IRecordStore.h"
#include "record/TShiftPlan.h"
#include "record/TShiftRecorder.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <memory>

class QWidget;

// The half of the shift record that needs Qt SQL: the database, the
// history window and the command line's export. It is a library of its
// own, loaded when the record is first written or read, so that a start
// that only counts does not load those libraries.
class IRecordModule {
public:
    virtual ~IRecordModule() = default;
    // The record kept in the database at `path`, not opened yet.
    virtual std::unique_ptr<IRecordStore> MakeStore(const QString& path) = 0;
    // The history window over `source`, hidden. It has a slot ShowToday()
    // that goes back to the current day.
    virtual QWidget* MakeHistoryWindow(IRecordSource& source, const TShiftPlan& plan, const QTimeZone& zone,
                                       TUtcClock clock, QWidget* parent) = 0;
    // The command line's export of the record at `databasePath`: the
    // process's exit code; messages go to standard error.
    virtual int RunCsvExport(const QStringList& arguments, const QString& databasePath) = 0;
};

// The module's one exported function: the module, or null if it was built
// for another version of the program than `version`.
extern "C" {
using TRecordModuleEntry = IRecordModule* (*)(const char* version);
}
inline constexpr const char* RecordModuleEntryName = "PieceCountRecordModule";
