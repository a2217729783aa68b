#include "app/TApplication.h"

#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

// A copy of the program under another name carries that name in its window
// titles (the real windows' titles are read from an X server in
// ProgramProcessTest); piececount itself, in any case, carries none.
TEST(CopyName, ARenamedCopyIsToldApart)
{
    const std::pair<const char*, const char*> table[] = {
        {"piececount", ""}, {"PieceCount", ""}, {"PIECECOUNT", ""}, {"line2", "line2"}, {"piececount2", "piececount2"},
    };
    for (const auto& [base, name] : table)
        EXPECT_EQ(TApplication::CopyName(QString::fromUtf8(base)), QString::fromUtf8(name)) << base;

    TApplication::SetCopyName(QStringLiteral("piececount"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName())
        << "no display name of its own";
    TApplication::SetCopyName(QStringLiteral("line2"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "line2");
}
