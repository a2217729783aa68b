/*
 * Finds and loads the record module library. RecordModuleFolders lists the executable's folder and
 * then the install folder relative to it. LoadRecordModule checks the folders in order, and the
 * first folder that holds the file decides the result: success, or a load or version failure. Each
 * failure fills problem with native paths.
 */
#include "record/RecordModuleLoader.h"

#include "Version.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>

QStringList RecordModuleFolders(const QString& exeFolder)
{
    QStringList folders{QDir::cleanPath(exeFolder)};
    const QString installed = QDir::cleanPath(
        QDir(exeFolder).filePath(QStringLiteral(PIECECOUNT_MODULE_DIR_FROM_BINDIR)));
    // Both paths are cleaned, so when the relative library folder resolves to the executable's own
    // folder it is listed only once.
    if (!folders.contains(installed))
        folders.push_back(installed);
    return folders;
}

IRecordModule* LoadRecordModule(const QStringList& folders, QString& problem)
{
    const QString name = QStringLiteral(PIECECOUNT_RECORD_MODULE_FILE);
    QStringList looked;
    for (const QString& folder : folders) {
        const QString file = QDir(folder).filePath(name);
        looked.push_back(QDir::toNativeSeparators(file));
        // A missing file moves on to the next folder; nothing else does.
        if (!QFileInfo(file).isFile())
            continue;
        // Never unloaded: its windows and stores may live until the end.
        QLibrary library(file);
        // The QLibrary object is destroyed on return, and this hint keeps the code mapped anyway.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load()) {
            problem = QStringLiteral("The program's part %1 cannot be loaded: %2")
                          .arg(QDir::toNativeSeparators(file), library.errorString());
            return nullptr;
        }
        // A missing entry symbol is reported the same way as a module that refuses the version.
        auto entry = reinterpret_cast<TRecordModuleEntry>(library.resolve(RecordModuleEntryName));
        IRecordModule* module = entry ? entry(PieceCountVersion) : nullptr;
        if (!module)
            problem = QStringLiteral("The program's part %1 belongs to another version of the program.")
                          .arg(QDir::toNativeSeparators(file));
        return module;
    }
    // looked lists every path tried, joined with " and ".
    problem = QStringLiteral("The program's part %1 is missing (looked for %2).")
                  .arg(name, looked.join(QStringLiteral(" and ")));
    return nullptr;
}
