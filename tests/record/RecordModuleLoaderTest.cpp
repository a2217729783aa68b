#include "record/RecordModuleLoader.h"
#include "tests/platform/TempFolder.h"

#include "Version.h"

#include <QtCore/QLibrary>
#include <gtest/gtest.h>

namespace {

QString Folder(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

} // namespace

// The module the build made loads from its folder and keeps a record that
// reads back; asked again it is the same module.
TEST(RecordModuleLoader, TheBuiltModuleLoadsAndKeepsARecord)
{
    TTempFolder dir;
    QString problem;
    IRecordModule* module = LoadRecordModule({Folder(dir.Path()), QStringLiteral(PIECECOUNT_RECORD_MODULE_DIR)},
                                             problem);
    ASSERT_NE(module, nullptr) << problem.toStdString();
    EXPECT_EQ(LoadRecordModule({QStringLiteral(PIECECOUNT_RECORD_MODULE_DIR)}, problem), module);

    std::unique_ptr<IRecordStore> store = module->MakeStore(Folder(dir.Path() / "count.sqlite"));
    ASSERT_TRUE(store->Open()) << store->Problem().toStdString();
    TRecordBatch batch;
    batch.Minutes.push_back(TMinuteRecord{29616570, 3600, 7, 60000});
    ASSERT_TRUE(store->Write(batch));
    const std::vector<TMinuteRecord> read = store->Minutes(INT64_MIN, INT64_MAX);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Pieces, 7);
}

// A module that is missing, that is no library, or that was built for
// another version is not used, and the problem names the file.
TEST(RecordModuleLoader, AMissingBrokenOrForeignModuleIsRefusedWithItsName)
{
    TTempFolder dir;
    QString problem;
    EXPECT_EQ(LoadRecordModule({Folder(dir.Path() / "bin"), Folder(dir.Path() / "lib")}, problem), nullptr);
    EXPECT_NE(problem.indexOf(QStringLiteral("is missing")), -1) << problem.toStdString();
    EXPECT_NE(problem.indexOf(Folder(dir.Path() / "lib")), -1) << problem.toStdString();

    WriteWholeFile(dir.Path() / PIECECOUNT_RECORD_MODULE_FILE, "not a library");
    problem.clear();
    EXPECT_EQ(LoadRecordModule({Folder(dir.Path())}, problem), nullptr);
    EXPECT_NE(problem.indexOf(QStringLiteral("cannot be loaded")), -1) << problem.toStdString();

    QLibrary built(QStringLiteral(PIECECOUNT_RECORD_MODULE_DIR "/" PIECECOUNT_RECORD_MODULE_FILE));
    auto entry = reinterpret_cast<TRecordModuleEntry>(built.resolve(RecordModuleEntryName));
    ASSERT_NE(entry, nullptr) << built.errorString().toStdString();
    EXPECT_EQ(entry("0.9"), nullptr);
    EXPECT_EQ(entry(nullptr), nullptr);
    EXPECT_NE(entry(PieceCountVersion), nullptr);
}

// An install keeps the module in the program's library folder, which the
// program finds from its own folder; a build keeps it beside the program.
// (Windows keeps it beside the program in an install too.)
TEST(RecordModuleLoader, FoldersAreTheProgramsOwnAndItsLibraryFolder)
{
    const QStringList folders = RecordModuleFolders(QStringLiteral("/usr/bin"));
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], QStringLiteral("/usr/bin"));
#ifndef _WIN32
    EXPECT_TRUE(folders[1].startsWith(QStringLiteral("/usr/lib"))) << folders[1].toStdString();
#endif
    EXPECT_TRUE(folders[1].endsWith(QStringLiteral("/piececount"))) << folders[1].toStdString();
}
