/*
 * Hands the program concrete record objects: a store opened at a path, a history window built on
 * the given parent, and the CSV export.
 */
#include "app/recordmodule/TRecordModule.h"

#include "history/THistoryWindow.h"
#include "record/sqlite/ExportCommand.h"
#include "record/sqlite/TRecordStore.h"

std::unique_ptr<IRecordStore> TRecordModule::MakeStore(const QString& path)
{
    return std::make_unique<TRecordStore>(path);
}

QWidget* TRecordModule::MakeHistoryWindow(IRecordSource& source, const TShiftPlan& plan, const QTimeZone& zone,
                                          TUtcClock clock, QWidget* parent)
{
    return new THistoryWindow(source, plan, zone, std::move(clock), parent);
}

int TRecordModule::RunCsvExport(const QStringList& arguments, const QString& databasePath)
{
    // The leading :: calls the free function of that name, not this member.
    return ::RunCsvExport(arguments, databasePath);
}
