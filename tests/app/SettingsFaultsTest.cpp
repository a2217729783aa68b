#include "tests/app/FormMainFixture.h"

#include "app/TStoredSettings.h"
#include "platform/settings/TFileSettingsStore.h"
#include "tests/LocaleScope.h"
#include "tests/platform/TempFolder.h"

#include <QtWidgets/QLabel>

#include <cerrno>
#include <optional>
#include <system_error>

// The count and settings in a real settings file that the disk refuses or
// that is too large to read whole.
class SettingsFaultsTest : public FormMainTest {
protected:
    std::unique_ptr<TFormMain> MakeOnFiles()
    {
        return std::make_unique<TFormMain>(dir.Path() / "count", [this] {
            auto store = std::make_unique<TFileSettingsStore>(folder.Path());
            store->SetWriteFault(fault);
            return store;
        });
    }
    std::filesystem::path File() const { return folder.Path() / "count.conf"; }
    static int Occurrences(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    TTempFolder folder;
    std::optional<TAtomicWriteFault> fault;
};

// A full disk or a folder made read-only while counting: counting goes on,
// the window says so once, and the first save after the disk is back saves
// the count.
TEST_F(SettingsFaultsTest, ASaveThatFailsIsSaidOnceAndTheNextSaveSaves)
{
    for (const int error : {ENOSPC, EROFS}) {
        const std::string reason = std::generic_category().message(error);
        SCOPED_TRACE(reason);
        fault.reset();
        form = MakeOnFiles();
        form->cmd_StartStopClick();
        Pulses(3, 100);
        form->WriteSettings();
        ASSERT_NE(ReadWholeFile(File()).find("Counter=3\n"), std::string::npos);
        EXPECT_FALSE(form->SettingsMark->isVisibleTo(form.get()));

        fault = TAtomicWriteFault{TAtomicWriteFault::TStage::Write, 7, false, error};
        testing::internal::CaptureStderr();
        for (int save = 0; save < 3; ++save) {
            Pulses(2, 100);
            ASSERT_TRUE(form->SaveTimer->isActive());
            form->WriteSettings();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Occurrences(said, "cannot be saved"), 1) << said;
        EXPECT_NE(said.find(reason), std::string::npos) << said;
        EXPECT_TRUE(form->SettingsMark->isVisibleTo(form.get()));
        EXPECT_NE(form->SettingsMark->toolTip().toStdString().find(reason), std::string::npos);
        EXPECT_EQ(form->Count(), 9) << "counting went on";
        EXPECT_NE(ReadWholeFile(File()).find("Counter=3\n"), std::string::npos) << "the old file is whole";

        fault.reset();
        Pulses(1, 100);
        form->WriteSettings();
        EXPECT_NE(ReadWholeFile(File()).find("Counter=10\n"), std::string::npos);
        EXPECT_FALSE(form->SettingsMark->isVisibleTo(form.get()));
        form.reset();
        std::filesystem::remove(File());
    }
}

// A settings file grown past what is read whole (here by lines of another
// program's) still gives its count, and it is never written over: the
// window says so, and the file is as it was after the program's end.
TEST_F(SettingsFaultsTest, ASettingsFileOfSeveralMiBGivesItsCountAndIsKept)
{
    std::string content = "Title=Line 2\n";
    const std::string note = "# " + std::string(100, 'x') + "\n";
    while (content.size() < 3 * TFileSettingsStore::MaxFileSize)
        content += note;
    content += "Counter=4242\n";
    WriteWholeFile(File(), content);

    testing::internal::CaptureStderr();
    form = MakeOnFiles();
    EXPECT_EQ(form->Count(), 4242);
    EXPECT_TRUE(form->SettingsMark->isVisibleTo(form.get()));
    EXPECT_NE(form->SettingsMark->toolTip().toStdString().find("cannot be read whole"), std::string::npos);
    form->cmd_StartStopClick();
    Pulses(2, 100);
    form->cmd_StartStopClick();
    form.reset();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be read whole"), std::string::npos) << said;
    EXPECT_TRUE(ReadWholeFile(File()) == content) << "the file is untouched";
}

// Numbers go into the settings file the same way whatever the user's locale.
TEST(StoredSettingsLocale, NumbersAreWrittenTheSameUnderEveryLocale)
{
#ifdef _WIN32
    GTEST_SKIP() << "the registry keeps integers as integers; the settings file is the POSIX store";
#endif
    TStoredSettings values;
    values.Left = -1234567;
    values.Top = 1234567;
    values.Counter = 2147483647;
    values.Mul = 3600000;
    values.Max = 12345.5f;                        // stored as the nearest integer
    values.CHi = static_cast<TColor>(0x80000006); // a system colour
    values.StopAfter = 1000000;
    const auto written = [&values](const std::filesystem::path& folder) {
        EXPECT_TRUE(WriteStoredSettings("\\Software\\count", values, "date",
                                        [&folder] { return std::make_unique<TFileSettingsStore>(folder); }));
        return ReadWholeFile(folder / "count.conf");
    };
    TTempFolder plain;
    const std::string expected = written(plain.Path());
    EXPECT_NE(expected.find("Left=-1234567\nTop=1234567\n"), std::string::npos) << expected;
    EXPECT_NE(expected.find("Max=12346\nMul=3600000\n"), std::string::npos) << expected;
    for (const char* name : ForeignNumberLocales) {
        SCOPED_TRACE(name);
        TLocaleScope locale(name);
        ASSERT_TRUE(locale.Took());
        TTempFolder folder;
        EXPECT_EQ(written(folder.Path()), expected);
        TFileSettingsStore store(folder.Path());
        const TStoredSettings read = ReadStoredSettings(store, "\\Software\\count");
        EXPECT_EQ(read.Left, values.Left);
        EXPECT_EQ(read.Max, 12346.0f);
        EXPECT_EQ(read.StopAfter, values.StopAfter);
    }
}
