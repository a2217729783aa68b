// The entry of the record's module (libpiececount-record.so), which the program loads when it first writes or
// reads the shift record.
#include "app/recordmodule/TRecordModule.h"

#include "Version.h"

#include <QtCore/qglobal.h>

#include <cstring>
#include <type_traits>

extern "C" Q_DECL_EXPORT IRecordModule* PieceCountRecordModule(const char* version)
{
    static_assert(std::is_same_v<decltype(&PieceCountRecordModule), TRecordModuleEntry>);
    if (!version || std::strcmp(version, PieceCountVersion) != 0)
        return nullptr;
    static TRecordModule module;
    return &module;
}
