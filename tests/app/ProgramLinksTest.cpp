// What the program loads at every start.

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>

// The shift record's database and charts come with its module when first
// needed: the program itself does not link them, so a start that only counts
// does not load them.
TEST(ProgramLinks, NotTheRecordsDatabaseOrCharts)
{
#ifndef __linux__
    GTEST_SKIP() << "reads the ELF dynamic section";
#else
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty())
        GTEST_SKIP() << "needs readelf (binutils)";
    QProcess p;
    p.start(readelf, {QStringLiteral("-d"), QStringLiteral(PIECECOUNT_EXE)});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString dynamic = QString::fromLocal8Bit(p.readAllStandardOutput());
    ASSERT_NE(dynamic.indexOf(QStringLiteral("libQt6Widgets")), -1) << dynamic.toStdString();
    for (const char* lib :
         {"libQt6Sql", "libQt6Charts", "libQt6OpenGL", "libsqlite3", "libmosquitto", "libsecret", "libpulse"})
        EXPECT_EQ(dynamic.indexOf(QString::fromLatin1(lib)), -1) << lib << " is linked:\n" << dynamic.toStdString();
#endif
}
