#pragma once

#include <string>
#include <vector>

// What the command line asks for. The program takes no options of its own
// besides --help and --version; Qt's own options (-platform, -style, ...)
// are let through to Qt. Anything else is an error, exit code 2.
struct TCommandLine {
    // ExportCsv: write the shift record as CSV without a window
    // (--export-csv FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD]).
    enum class TAction { Run, ShowHelp, ShowVersion, Fail, ExportCsv };
    TAction Action = TAction::Run;
    // What to print: to standard output for help and version, to standard
    // error for a failure. Ends with a line feed.
    std::string Output;
    // The exit code when Action is not Run.
    int ExitCode = 0;
};

// args are the arguments after the program's name; programName is the
// executable's base name, used in the messages; nameAndVersion is what
// --version prints ("PieceCount 1.0"); withExport: the program keeps a shift
// record and takes --export-csv, --from and --to (their values are checked by
// the export).
TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& programName,
                              const std::string& nameAndVersion, bool withExport = false);
