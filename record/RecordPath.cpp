/*
 * Builds the default database path, <base>/<base>.sqlite, under the user's generic writable data
 * folder.
 */
#include "record/RecordPath.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

QString DefaultRecordPath(const QString& exeBaseName)
{
    // ${XDG_DATA_HOME:-~/.local/share} on Linux, %LOCALAPPDATA% on Windows.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(exeBaseName + QLatin1Char('/') + exeBaseName + QStringLiteral(".sqlite"));
}
