/*
 * Checks where the count protocol goes when the program's own folder cannot be written. The
 * fixture places the program below a plain file and points the user's data-folder variable at a
 * chosen place. It also collects every message the form shows about a lost protocol. With a
 * writable data folder, the protocol, the Protocol menu item and the About box all use the file
 * there. When neither place can be written, one message names the file in the program folder and
 * counting goes on.
 */
#include "tests/app/FakePlatform.h"

#include "app/mainwindow/TMenuItem.h"
#include "dialogs/Tfm_About.h"

#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <optional>

namespace fs = std::filesystem;

namespace {

// The variable that names the user's data folder.
#ifdef _WIN32
constexpr const char* DataHomeVariable = "LOCALAPPDATA";
#else
constexpr const char* DataHomeVariable = "XDG_DATA_HOME";
#endif

// A main window whose program lies in a folder that cannot be written (below
// a plain file), with the user's data folder given by the environment.
class FormMainProtocolPlace : public ::testing::Test, protected TFakePlatform {
protected:
    FormMainProtocolPlace()
    {
        // A plain file at this path makes every folder below it impossible to create, so
        // blocker/bin never exists.
        WriteWholeFile(blocker, "not a folder");
        if (qEnvironmentVariableIsSet(DataHomeVariable))
            savedDataHome = qgetenv(DataHomeVariable);
    }
    ~FormMainProtocolPlace() override
    {
        // The form goes first, while the test's data-folder variable still holds, and only then is
        // the earlier value restored or the variable removed.
        form.reset();
        if (savedDataHome)
            qputenv(DataHomeVariable, *savedDataHome);
        else
            qunsetenv(DataHomeVariable);
    }

    TFormMain& Make(const fs::path& dataHome)
    {
        qputenv(DataHomeVariable, QByteArray::fromStdString(dataHome.string()));
        // The program path blocker/bin/count lies below the plain file, so its folder can never
        // hold the protocol.
        form = std::make_unique<TFormMain>(blocker / "bin" / "count",
                                           [this] { return std::make_unique<TMemorySettingsStore>(settings); });
        // Messages about an unwritable protocol are collected here instead of being shown.
        form->ProtocolLostDisplay = [this](const QString& text) { shown << text; };
        return *form;
    }

    const fs::path blocker = dir.Path() / "blocker";
    std::optional<QByteArray> savedDataHome;
    std::unique_ptr<TFormMain> form;
    QStringList shown;
};

TEST_F(FormMainProtocolPlace, ReadOnlyProgramFolderWritesToTheDataFolder)
{
    TFormMain& f = Make(dir.Path() / "data");
    const fs::path file = dir.Path() / "data" / "count" / "count.txt";
    f.cmd_StartStopClick();
    // Start, reset and stop write three lines; the reset line carries the count 0 followed by a
    // quoted 0.
    f.mResetClick();
    f.cmd_StartStopClick();
    EXPECT_NE(ReadWholeFile(file).find("0\t\"0\"\t"), std::string::npos);
    EXPECT_TRUE(shown.isEmpty());

    // "Protocol .." opens that file, and the About box names it.
    f.PopupMenu1Popup();
    EXPECT_TRUE(f.Protocol1->isEnabled());
    f.Protocol1Click();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0], (FakeShell::Call{FakeShell::Kind::TextEditor, file.string()}));
    Tfm_About about(&f);
    f.SetDialogs(nullptr, &about);
    ASSERT_NE(about.LabelProtocol, nullptr);
    EXPECT_EQ(about.LabelProtocol->toolTip().toStdString(), file.string());
}

TEST_F(FormMainProtocolPlace, NeitherWritableSaysSoOnceAndCountingGoesOn)
{
    TFormMain& f = Make(blocker / "data");
    f.mResetClick();
    ASSERT_EQ(shown.size(), 1);
    // The one message names count.txt in the program folder, not in the data folder.
    EXPECT_TRUE(shown[0].contains(QString::fromStdString((blocker / "bin" / "count.txt").string())))
        << shown[0].toStdString();
    f.cmd_StartStopClick();
    f.CountPulse();
    f.CountPulse();
    f.cmd_StartStopClick();
    EXPECT_EQ(f.Count(), 2);
    // Later failed writes during the run show no second message.
    EXPECT_EQ(shown.size(), 1);
}

} // namespace
