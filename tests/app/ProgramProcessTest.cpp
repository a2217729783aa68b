// The real program, started as a user starts it, on a display of its own.

#include "tests/EventLoop.h"
#include "tests/platform/TempFolder.h"
#ifdef PIECECOUNT_RECORD
#include "record/sqlite/TRecordStore.h"
#endif

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Runs a command to its end and gives what it printed.
QString RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty() ||
            QStandardPaths::findExecutable("xprop").isEmpty())
            GTEST_SKIP() << "needs Xvfb, xdotool and xprop";
        // A copy of the program in a folder of its own keeps its protocol there.
        std::filesystem::create_directories(home());
        std::filesystem::create_directories(runtime());
        std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
        std::filesystem::copy_file(PIECECOUNT_EXE, exe());
        // The shift record's module goes with the program, as in an install.
        const std::filesystem::path module = std::filesystem::path(PIECECOUNT_EXE).parent_path() /
                                             "libpiececount-record.so";
        if (std::filesystem::exists(module))
            std::filesystem::copy_file(module, dir.Path() / module.filename());

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        xvfb.setProgram(QStringLiteral("Xvfb"));
        xvfb.setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
        xvfb.setChildProcessModifier([fd = fds[1]] { ::fcntl(fd, F_SETFD, 0); });
        xvfb.start();
        ::close(fds[1]);
        char buf[16] = {};
        const ssize_t n = ::read(fds[0], buf, sizeof buf - 1); // written once the server is ready
        ::close(fds[0]);
        ASSERT_GT(n, 0) << "Xvfb did not start";
        display = QStringLiteral(":") + QString::fromLatin1(buf).trimmed();

        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), QString::fromStdString(home().string()));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime().string()));
    }

    void TearDown() override
    {
        for (QProcess* p : {&first, &xvfb})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    std::filesystem::path home() const { return dir.Path() / "home"; }
    std::filesystem::path runtime() const { return dir.Path() / "run"; }
    std::filesystem::path exe() const { return dir.Path() / "count"; }

    // Starts the program and waits for its window; returns the window's id.
    QString Start(QProcess& p)
    {
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(exe().string()), {});
        if (!p.waitForStarted(20000))
            return {};
        // xdotool gives up on an X error, which a window of a copy just
        // killed can cause while it goes away: it is asked again.
        for (int attempt = 0; attempt < 5 && p.state() == QProcess::Running; ++attempt) {
            const QString w = RunTool(QStringLiteral("xdotool"),
                                      {QStringLiteral("search"), QStringLiteral("--sync"),
                                       QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(p.processId()), QStringLiteral("--name"),
                                       QStringLiteral("PieceCount")},
                                      env)
                                  .section(QLatin1Char('\n'), 0, 0);
            if (!w.isEmpty())
                return w;
        }
        return {};
    }

    // Keys typed into the window, one after another.
    void Keys(const QString& window, const QStringList& keys)
    {
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, env);
        for (const QString& k : keys)
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), k}, env);
    }

    // Starts a run and counts `pieces` test pulses; returns once the protocol
    // shows the run began.
    void CountPieces(const QString& window, int pieces)
    {
        QStringList keys{QStringLiteral("Return")};
        for (int i = 0; i < pieces; ++i)
            keys << QStringLiteral("ctrl+shift+t");
        Keys(window, keys);
        ASSERT_TRUE(
            PumpUntil([&] { return ReadWholeFile(dir.Path() / "count.txt").find("START") != std::string::npos; }));
    }

    std::string Protocol() const { return ReadWholeFile(dir.Path() / "count.txt"); }
    std::string Settings() const { return ReadWholeFile(home() / ".config" / "count.conf"); }

    bool Ended(QProcess& p) { return p.waitForFinished(20000); }

    TTempFolder dir;
    QProcess xvfb;
    QProcess first;
    QString display;
    QProcessEnvironment env;
};

} // namespace

TEST_F(ProgramProcessTest, SigtermDuringARunWritesStopAndSavesTheCount)
{
    const QString w = Start(first);
    ASSERT_FALSE(w.isEmpty());
    CountPieces(w, 5);
    // The pulses are typed before the signal is sent; the program takes its
    // keys before the signal's byte reaches its event loop only if it has
    // read them, so wait until the count shows in the saved settings.
    ASSERT_TRUE(PumpUntil([&] { return Settings().find("Counter=5") != std::string::npos; }));
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(Ended(first));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(Protocol().find("5\tSTOP\t"), std::string::npos) << Protocol();
    EXPECT_NE(Settings().find("Counter=5"), std::string::npos);
}

TEST_F(ProgramProcessTest, ALostDisplayWritesStopAndSavesTheCount)
{
    const QString w = Start(first);
    ASSERT_FALSE(w.isEmpty());
    CountPieces(w, 4);
    ASSERT_TRUE(PumpUntil([&] { return Settings().find("Counter=4") != std::string::npos; }));
    std::filesystem::remove(home() / ".config" / "count.conf");
    xvfb.terminate();
    ASSERT_TRUE(Ended(first));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << "ended by exit(), not by a signal";
    EXPECT_NE(Protocol().find("4\tSTOP\t"), std::string::npos) << Protocol();
    EXPECT_NE(Settings().find("Counter=4"), std::string::npos) << "saved again on the way out";
}

#ifdef PIECECOUNT_RECORD
// The display going away ends the program through exit(): the shift record
// still gets the run's pieces and its STOP, also from a run of a few seconds
// (before the record's first write), and with the record's libraries in use.
TEST_F(ProgramProcessTest, ALostDisplayKeepsTheRunInTheRecord)
{
    const QString w = Start(first);
    ASSERT_FALSE(w.isEmpty());
    // The history window opens the record: its libraries are in use before
    // the end.
    Keys(w, {QStringLiteral("ctrl+h")});
    ASSERT_FALSE(RunTool(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), QStringLiteral("History")},
                         env)
                     .isEmpty());
    CountPieces(w, 6);
    ASSERT_TRUE(PumpUntil([&] { return Settings().find("Counter=6") != std::string::npos; }));
    xvfb.terminate();
    ASSERT_TRUE(Ended(first));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << "ended by exit(), not by a signal";
    TRecordStore record(QString::fromStdString((home() / ".local/share/count/count.sqlite").string()),
                        TRecordStore::TMode::ReadOnly);
    ASSERT_TRUE(record.Open()) << record.Problem().toStdString();
    std::int64_t pieces = 0;
    for (const TMinuteRecord& m : record.Minutes(INT64_MIN, INT64_MAX))
        pieces += m.Pieces;
    EXPECT_EQ(pieces, 6);
    const std::vector<TEventRecord> events = record.Events(INT64_MIN, INT64_MAX);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().Word, "STOP");
    EXPECT_EQ(events.back().Count, 6);
}
#endif

// With no broker set, neither the MQTT library (nor the TLS libraries it
// brings) nor libsecret is loaded: they are opened at their first use.
TEST_F(ProgramProcessTest, AStartWithoutABrokerLoadsNeitherMqttNorSecretLibraries)
{
    const QString w = Start(first);
    ASSERT_FALSE(w.isEmpty());
    CountPieces(w, 2);
    ASSERT_TRUE(PumpUntil([&] { return Settings().find("Counter=2") != std::string::npos; }));
    const std::string maps = ReadWholeFile("/proc/" + std::to_string(first.processId()) + "/maps");
    ASSERT_NE(maps.find("libQt6Widgets"), std::string::npos) << "the program's maps cannot be read";
    for (const char* library : {"libmosquitto", "libsecret", "libssl", "libcrypto"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
}

// The program copied as "count" is a copy under another name: each window
// title says so, the main window's, the scoreboard's, a message box's and
// the history's. F11 puts the board full screen, covering the screen with no
// window manager to do it.
// Without a window manager (this display has none) a message box gives the
// window back when it closes: the keys reach the window again, and it is
// opaque, without an opacity property left on it.
TEST_F(ProgramProcessTest, ARenamedCopysTitlesAndItsWindowAfterABox)
{
    const auto title = [&](const QString& window) {
        return RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}, env);
    };
    const auto opacity = [&](const QString& window) {
        return RunTool(QStringLiteral("xprop"),
                       {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_OPACITY")}, env);
    };
    const auto windows = [&](const QString& name) {
        return RunTool(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name}, env)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // Folders in the protocol's places: the first line cannot be written.
    std::filesystem::create_directory(dir.Path() / "count.txt");
    std::filesystem::create_directories(home() / ".local" / "share" / "count" / "count.txt");
    const QString w = Start(first);
    ASSERT_FALSE(w.isEmpty());
    EXPECT_EQ(title(w), QStringLiteral("PieceCount \u2014 count"));

    Keys(w, {QStringLiteral("F11")});
    ASSERT_TRUE(PumpUntil([&] { return windows(QStringLiteral("^Scoreboard")).size() == 1; }));
    const QString board = windows(QStringLiteral("^Scoreboard")).front();
    EXPECT_EQ(title(board), QStringLiteral("Scoreboard \u2014 count"));
    // Full screen without a window manager too: the board covers the screen.
    const QString screen = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}, env);
    ASSERT_TRUE(PumpUntil([&] {
        const QString shape = RunTool(QStringLiteral("xdotool"),
                                      {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), board}, env);
        return shape.contains(QStringLiteral("X=0\nY=0\nWIDTH=") + screen.section(u' ', 0, 0) +
                              QStringLiteral("\nHEIGHT=") + screen.section(u' ', 1, 1));
    }));

    Keys(w, {QStringLiteral("Return")}); // START: its line is lost, and a box says so
    QString box;
    ASSERT_TRUE(PumpUntil([&] {
        for (const QString& found : windows(QStringLiteral("^PieceCount")))
            if (found != w)
                box = found;
        return !box.isEmpty();
    }));
    EXPECT_EQ(title(box), QStringLiteral("PieceCount \u2014 count"));
    EXPECT_TRUE(opacity(w).contains(QStringLiteral("= "))) << "translucent under the box";
    Keys(box, {QStringLiteral("Return")});
    ASSERT_TRUE(PumpUntil([&] { return windows(QStringLiteral("^PieceCount")).size() == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return opacity(w).contains(QStringLiteral("not found")); }))
        << opacity(w).toStdString();
    // Typed without focusing the window first: it has the keys again.
    for (int i = 0; i < 3; ++i)
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+t")}, env);
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}, env);
    ASSERT_TRUE(PumpUntil([&] { return Settings().find("Counter=3") != std::string::npos; })) << Settings();
#ifdef PIECECOUNT_RECORD
    Keys(w, {QStringLiteral("ctrl+h")});
    ASSERT_TRUE(PumpUntil([&] { return windows(QStringLiteral("^History")).size() == 1; }));
    EXPECT_EQ(title(windows(QStringLiteral("^History")).front()), QStringLiteral("History \u2014 count"));
#endif
    first.terminate();
    EXPECT_TRUE(Ended(first));
}

TEST_F(ProgramProcessTest, ASecondCopyHandsOverUntilTheFirstIsKilled)
{
    ASSERT_FALSE(Start(first).isEmpty());
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QString::fromStdString(exe().string()), {});
    ASSERT_TRUE(Ended(second));
    EXPECT_EQ(second.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("running already"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("it was asked to bring its window to the front"))) << said.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill(); // SIGKILL: no chance to clean up
    ASSERT_TRUE(Ended(first));
    QProcess third;
    const QString w = Start(third);
    EXPECT_FALSE(w.isEmpty()) << "a killed copy leaves no stale lock";
    third.terminate();
    EXPECT_TRUE(Ended(third));
}
