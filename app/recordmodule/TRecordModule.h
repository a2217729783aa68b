#pragma once

#include "record/RecordModule.h"

// The record's database, history window and export, as the module gives
// them to the program.
class TRecordModule : public IRecordModule {
public:
    std::unique_ptr<IRecordStore> MakeStore(const QString& path) override;
    QWidget* MakeHistoryWindow(IRecordSource& source, const TShiftPlan& plan, const QTimeZone& zone, TUtcClock clock,
                               QWidget* parent) override;
    int RunCsvExport(const QStringList& arguments, const QString& databasePath) override;
};
