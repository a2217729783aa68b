#include "app/AfterFirstFrame.h"
#include "app/TCommandLine.h"
#include "app/TOnlyCopy.h"
#include "app/OrderlyEnd.h"
#include "app/TApplication.h"
#include "app/TScoreboardLink.h"
#include "app/TShiftLink.h"
#ifdef PIECECOUNT_WITH_MQTT
#include "app/TNetworkLink.h"
#endif
#include "app/mainwindow/TFormMain.h"
#include "comms/QtHandOverChannel.h"
#include "dialogs/TFormConfig.h"
#include "dialogs/Tfm_About.h"
#include "gauge/GaugeGeometry.h"
#include "platform/desktop/EndRequests.h"
#include "platform/files/ExecutablePath.h"
#include "platform/desktop/TFontWarmUp.h"
#include "platform/desktop/ParentConsole.h"
#include "platform/time/RegionalFormats.h"
#include "resources/ResourceImage.h"

#include "Version.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#ifdef PIECECOUNT_RECORD
#include "app/TRecordLink.h"
#include "record/RecordModuleLoader.h"
#include "record/RecordPath.h"

#include <QtCore/QCoreApplication>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifdef PIECECOUNT_RECORD
constexpr bool WithExport = true;
#else
constexpr bool WithExport = false;
#endif

int main(int argc, char** argv)
{
    // --help and --version answer without a display.
    const std::string program = argc > 0 && argv[0][0] ? std::filesystem::path(argv[0]).stem().string()
                                                       : std::string("piececount");
    const TCommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc),
                                                      program, std::string(PieceCountName) + ' ' + PieceCountVersion,
                                                      WithExport);
#ifdef PIECECOUNT_RECORD
    // The export runs without a window.
    if (commandLine.Action == TCommandLine::TAction::ExportCsv) {
        UseParentConsole();
        QCoreApplication core(argc, argv);
        const QFileInfo exeFile(QCoreApplication::applicationFilePath());
        QString problem;
        IRecordModule* module = LoadRecordModule(RecordModuleFolders(exeFile.absolutePath()), problem);
        if (!module) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return 1;
        }
        UseBinaryStandardOutput(); // the CSV's own CR LF line ends, unchanged
        return module->RunCsvExport(QCoreApplication::arguments(), DefaultRecordPath(exeFile.completeBaseName()));
    }
#endif
    if (commandLine.Action != TCommandLine::TAction::Run) {
        UseParentConsole();
        std::FILE* out = commandLine.Action == TCommandLine::TAction::Fail ? stderr : stdout;
        std::fputs(commandLine.Output.c_str(), out);
        return commandLine.ExitCode;
    }

    // The font configuration is read while the application connects to the
    // display.
    TFontWarmUp fonts;

    // On a Wayland desktop a window can neither stay on top nor place itself:
    // run through XWayland unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    TApplication app(argc, argv);
    TApplication::setApplicationVersion(QString::fromLatin1(PieceCountVersion));
    // Ties the window to the desktop entry (its icon and name in the task bar).
    TApplication::setDesktopFileName(QString::fromLatin1(PieceCountAppId));
    // From here on SIGTERM, SIGINT and SIGHUP wait for the event loop.
    EndRequests::Install();
    // The executable's path as the system names it: Qt's own, a QString,
    // cannot hold a folder name that is not valid UTF-8.
    std::filesystem::path exe = ExecutablePath();
    if (exe.empty())
        exe = QFile::encodeName(TApplication::applicationFilePath()).toStdString();
    // A copy under another name (one per line) says so in its window titles.
    TApplication::SetCopyName(QFile::decodeName(QByteArray::fromStdString(exe.stem().string())));
    // One counter per program name and user: a second start brings the
    // running window to the front and ends.
    TOnlyCopy onlyCopy(QFile::decodeName(QByteArray::fromStdString(exe.string())));
    if (onlyCopy.Second()) {
        std::fprintf(stderr, onlyCopy.Raised()
                                 ? "PieceCount is running already; it was asked to bring its window to the front.\n"
                                 : "PieceCount is running already; it could not be asked to bring its window to the "
                                   "front.\n");
        return 0;
    }
    // The serial port's watcher hands its events over through the event loop.
    InstallQtHandOverChannel();
    SetGaugeDecimalSeparatorSource([] { return RegionalFormats().DecimalSeparator(); });

    // The main window shows itself at once; its icon follows right after the
    // first frame, and the about box and the configuration dialog are made
    // the first time they are opened.
    fonts.Finish();
    TFormMain FormMain(exe);
    // The shifts: the pace of the shift in progress, shown while a target is
    // set, and the Shift dialog.
    TShiftLink shifts(FormMain);
#ifdef PIECECOUNT_WITH_MQTT
    // Publishing to an MQTT broker, off until a broker is set.
    TNetworkLink network(FormMain);
    network.FollowShifts(shifts);
#endif
    // The scoreboard for the hall, made when first shown.
    TScoreboardLink scoreboard(FormMain);
    scoreboard.FollowShifts(shifts);
    std::unique_ptr<Tfm_About> fm_About;
    std::unique_ptr<TFormConfig> FormConfig;
#ifdef PIECECOUNT_RECORD
    // The shift record observes the counting from the first frame on (no run
    // can start before); it goes before the window and writes what is
    // pending. Its database and history window are loaded when first needed.
    std::unique_ptr<TRecordLink> record;
#endif
    FormMain.MakeAbout = [&] {
        fm_About = std::make_unique<Tfm_About>(&FormMain);
        return fm_About.get();
    };
    FormMain.MakeFormConfig = [&] {
        FormConfig = std::make_unique<TFormConfig>(&FormMain);
        return FormConfig.get();
    };
    AfterFirstFrame(&FormMain, [&] {
#ifdef PIECECOUNT_RECORD
        record = std::make_unique<TRecordLink>(FormMain, TApplication::applicationFilePath());
        record->JoinShifts(shifts);
#endif
        // The sizes task bars and window switchers show. Larger ones would
        // cost some hundred kilobytes at every start (the window system gets
        // every size's pixels); desktops take those from the installed icon.
        QIcon icon;
        for (int size : {16, 32, 48, 64})
            icon.addPixmap(QPixmap::fromImage(
                ResourceImage(QStringLiteral("icons"), QStringLiteral("piececount-%1.png").arg(size))));
        app.setWindowIcon(icon);
    });

    onlyCopy.RaiseOnRequest(FormMain);
    ConnectOrderlyEnd(FormMain);
    FormMain.show();
    const int code = app.exec();
    DisconnectOrderlyEnd();
    return code;
}
