/*
 * Turns the argument list into one action. A single pass notes --help, --version, --export-csv and
 * --from/--to, skips Qt's own options along with their values, and fails at the first word it does
 * not know. After the pass, help wins over version, version over export, and a --from or --to
 * without --export-csv is an error. Every failure carries a message ending in a hint to use
 * --help, and exit code 2.
 */
#include "app/TCommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Options that Qt reads from the command line itself.
constexpr std::array<std::string_view, 12> QtOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
// Qt options that take no value; written with "=" they fall through to the unknown-option failure.
constexpr std::array<std::string_view, 5> QtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

template <std::size_t N> bool Contains(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string HelpText(const std::string& program, bool withExport)
{
    std::string text = "Usage: " + program + " [--help | --version]\n";
    if (withExport)
        text += "       " + program + " --export-csv FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n";
    text += "\n"
            "Counts pieces on a production line: changes of a serial port's DSR line,\n"
            "or test pulses (Ctrl+Shift+T). Every event is appended to the protocol file.\n"
            "\n"
            "Options:\n"
            "  --help       show this help and exit\n"
            "  --version    show the name and version and exit\n";
    if (withExport)
        text += "  --export-csv FILE\n"
                "               write the shift record's minutes as CSV to FILE (\"-\": standard\n"
                "               output) without opening a window, and exit\n"
                "  --from YYYY-MM-DD, --to YYYY-MM-DD\n"
                "               only the minutes of these local dates (both included)\n";
    text += "\n"
            "Qt's own options, such as -platform, -display and -style, are passed on to Qt.\n";
    return text;
}

// For example, program "pc" and what "unknown option '-x'" give "pc: unknown option '-x'" followed
// by "Try 'pc --help' for more information.", with exit code 2.
TCommandLine Failure(const std::string& program, const std::string& what)
{
    return {TCommandLine::TAction::Fail,
            program + ": " + what + "\nTry '" + program + " --help' for more information.\n", 2};
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& programName,
                              const std::string& nameAndVersion, bool withExport)
{
    bool help = false;
    bool version = false;
    bool exportCsv = false;
    std::string exportOnly; // --from or --to, which need --export-csv
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (withExport && (arg == "--export-csv" || arg == "--from" || arg == "--to")) {
            // The value is simply the next argument and is not checked here: "--export-csv --help"
            // takes "--help" as the file name.
            if (++i == args.size())
                return Failure(programName, "option '" + arg + "' needs a value");
            if (arg == "--export-csv")
                exportCsv = true;
            else
                exportOnly = arg;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            help = true;
            continue;
        }
        if (arg == "--version") {
            version = true;
            continue;
        }
        // A lone "-", or any word that does not start with a dash, is neither the program's option
        // nor Qt's.
        if (arg.size() < 2 || arg[0] != '-')
            return Failure(programName, "unexpected argument '" + arg + "'");
        // Qt takes its options with one dash or two, the value after a blank
        // or after "=".
        std::string_view name(arg);
        // For example, "--style=fusion" gives name "style" with hasValue true, while "-style"
        // gives "style" and takes the next argument as its value.
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        const bool hasValue = equals != std::string_view::npos;
        if (hasValue)
            name = name.substr(0, equals);
        if (Contains(QtOptionsWithValue, name)) {
            // Only an option written without "=" consumes the following argument; if there is
            // none, the line is rejected.
            if (!hasValue && ++i == args.size())
                return Failure(programName, "option '" + arg + "' needs a value");
            continue;
        }
        // A flag given a value, such as "-sync=1", is not skipped and ends as an unknown option.
        if (Contains(QtFlags, name) && !hasValue)
            continue;
        return Failure(programName, "unknown option '" + arg + "'");
    }
    // Precedence after the whole line is read: "--version --help" shows help, and "--help
    // --export-csv f" also shows help rather than exporting.
    if (help)
        return {TCommandLine::TAction::ShowHelp, HelpText(programName, withExport), 0};
    if (version)
        return {TCommandLine::TAction::ShowVersion, nameAndVersion + '\n', 0};
    if (exportCsv)
        return {TCommandLine::TAction::ExportCsv, {}, 0};
    // Reached only without --export-csv, so a remembered --from or --to has nothing to go with.
    if (!exportOnly.empty())
        return Failure(programName, "option '" + exportOnly + "' goes with --export-csv");
    // Nothing of the program's own was asked for: Run, with empty output and exit code 0.
    return {};
}
