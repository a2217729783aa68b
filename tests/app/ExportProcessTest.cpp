// The program's CSV export started from the command line, as a user or a
// script starts it: the real executable, its record module beside it.

#include "tests/platform/TempFolder.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

#include <filesystem>

// Where nothing was ever recorded the export says so on standard error,
// names the record it looked for (that of the program's own name, for a
// renamed copy its own), writes no file and exits with 1, so that a script
// does not take an empty export for a day without pieces.
TEST(ExportProcess, NoRecordIsSaidAndFails)
{
#ifndef PIECECOUNT_RECORD
    GTEST_SKIP() << "built without the shift record";
#else
    const std::filesystem::path built(PIECECOUNT_EXE);
    const std::filesystem::path module = built.parent_path() / "libpiececount-record.so";
    if (!std::filesystem::exists(module))
        GTEST_SKIP() << "needs the record's module beside the program";
    TTempFolder dir;
    for (const char* name : {"piececount", "line2"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path folder = dir.Path() / name;
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(built, folder / name);
        std::filesystem::copy_file(module, folder / module.filename());
        const QString data = QString::fromStdString((dir.Path() / "data").string());
        const QString out = QString::fromStdString((dir.Path() / "out.csv").string());

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString((folder / name).string()),
                {QStringLiteral("--export-csv"), out, QStringLiteral("--from"), QStringLiteral("2026-12-11")});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QString record = QDir::toNativeSeparators(data +
                                                        QStringLiteral("/%1/%1.sqlite").arg(QLatin1String(name)));
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()), QStringLiteral("no record at ") + record + '\n');
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        EXPECT_FALSE(std::filesystem::exists(out.toStdString()));
        EXPECT_FALSE(std::filesystem::exists(record.toStdString())) << "the export makes no record";
    }
#endif
}
