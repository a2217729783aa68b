#pragma once

#include "record/RecordModule.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Where the program looks for the record's module: the executable's own
// folder (a build, an unpacked folder) and, in an install, the program's
// library folder (never a search path or the working folder).
QStringList RecordModuleFolders(const QString& exeFolder);

// Loads the record's module from the first of `folders` that holds it; it
// stays loaded until the process ends. Null with `problem` set if it is
// missing, cannot be loaded or belongs to another version of the program.
IRecordModule* LoadRecordModule(const QStringList& folders, QString& problem);
