/*
 * Checks that ResourceImage decodes every file under the :/pictures and :/icons resources without
 * Qt loading an image-format plugin, which is detected from the process's memory map.
 */
#include "resources/ResourceImage.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

bool ImagePluginsLoaded()
{
    // Each line of /proc/self/maps names a mapped file, and a path containing /imageformats/ means
    // a plugin is loaded.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/imageformats/") != std::string::npos)
            return true;
    return false;
}

TEST(ResourceImage, ReadsEveryCarriedPictureWithoutImagePlugins)
{
    if (!std::ifstream("/proc/self/maps"))
        GTEST_SKIP() << "needs /proc";
    // Plugins stay loaded once any earlier test in this process used them, which would make the
    // final check meaningless.
    if (ImagePluginsLoaded())
        GTEST_SKIP() << "an earlier test in this process loaded them";
    for (const QString& folder : {QStringLiteral("pictures"), QStringLiteral("icons")}) {
        const QStringList names = QDir(QStringLiteral(":/") + folder).entryList(QDir::Files);
        EXPECT_FALSE(names.isEmpty()) << folder.toStdString();
        for (const QString& name : names)
            EXPECT_FALSE(ResourceImage(folder, name).isNull()) << name.toStdString();
    }
    // A missing name gives a null image.
    EXPECT_TRUE(ResourceImage(QStringLiteral("pictures"), QStringLiteral("missing.png")).isNull());
    EXPECT_FALSE(ImagePluginsLoaded());
}

} // namespace
