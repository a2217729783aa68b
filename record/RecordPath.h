#pragma once

#include <QtCore/QString>

// The shift record of the program `exeBaseName` of this user:
// ${XDG_DATA_HOME:-~/.local/share}/<base>/<base>.sqlite, or
// %LOCALAPPDATA%\<base>\<base>.sqlite on Windows.
QString DefaultRecordPath(const QString& exeBaseName);
