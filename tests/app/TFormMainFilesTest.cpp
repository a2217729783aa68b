#include "tests/app/FormMainFixture.h"

#include "app/mainwindow/TMenuItem.h"
#include "comms/TComPort.h"
#include "dialogs/Tfm_About.h"

#include <gtest/gtest.h>

namespace {

using FormMainFilesTest = FormMainTest;

#ifndef _WIN32
// A program in a folder whose name is not UTF-8 (Latin-1 here) keeps its
// protocol beside itself and its settings under its own name: the path's
// bytes go through unchanged.
TEST_F(FormMainFilesTest, AnExecutablePathOfAnyBytesFixesTheProtocolAndTheKey)
{
    const std::filesystem::path folder = dir.Path() / "Z\xe4hler \xff";
    std::filesystem::create_directories(folder);
    const std::string key = "\\Software\\co\xffunt";
    settings.Keys[key]["Counter"] = std::int32_t{1234};
    const auto make = [&] {
        return std::make_unique<TFormMain>(folder / "co\xffunt",
                                           [this] { return std::make_unique<TMemorySettingsStore>(settings); });
    };
    form = make();
    EXPECT_EQ(form->SettingsKey, key);
    EXPECT_EQ(form->Count(), 1234);
    EXPECT_EQ(form->ProtocolFileName, (folder / "co\xffunt.txt").string());

    form->WriteProtocol("TIME");
    EXPECT_EQ(ReadWholeFile(folder / "co\xffunt.txt"), "1234\tTIME\t14:03:27\r\n");
    form->Protocol1Click();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].target, (folder / "co\xffunt.txt").string());

    // Where the path is shown, bytes that are not UTF-8 show as replacement
    // characters.
    const QString shownPath = QStringLiteral("co\uFFFDunt.txt");
    QStringList shown;
    form->ProtocolLostDisplay = [&](const QString& text) { shown << text; };
    EXPECT_NO_THROW(form->ProtocolLineLost());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(shownPath)) << shown[0].toStdString();
    auto about = std::make_unique<Tfm_About>(form.get());
    EXPECT_NO_THROW(form->SetDialogs(nullptr, about.get()));
    form->SetDialogs(nullptr, nullptr);
    about.reset();

    form->mResetClick();
    form.reset();
    EXPECT_EQ(std::get<std::int32_t>(settings.Keys.at(key).at("Counter")), 0);
}
#endif

// A stored port number beyond COM16 (261 has the low byte 5) opens nothing
// and is forgotten, as a port that has gone is.
TEST_F(FormMainFilesTest, AStoredPortOutsideTheMenuCountsAsNone)
{
    ports.Add("COM5");
    for (const std::int32_t stored : {261, 17, -1}) {
        SCOPED_TRACE(stored);
        settings.Keys["\\Software\\count"]["Port"] = stored;
        TFormMain& f = Make();
        EXPECT_FALSE(f.ComPort->Connected());
        EXPECT_TRUE(f.mNoHard->isChecked());
        EXPECT_EQ(f.Hardware1->Tag(), 0);
        form.reset();
        EXPECT_EQ(std::get<std::int32_t>(Stored("Port")), 0);
    }
}

} // namespace
