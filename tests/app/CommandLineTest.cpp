/*
 * Tests ParseCommandLine's choice of action, exit code and output for the program name
 * "piececount", with and without the export that the shift record adds.
 */
#include "app/TCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TAction = TCommandLine::TAction;

// Leaves out the fourth argument, so these parses offer no export options, as the last test
// checks.
TCommandLine Parse(const std::vector<std::string>& args)
{
    return ParseCommandLine(args, "piececount", "PieceCount 1.0");
}

TEST(CommandLine, NoArgumentsAndQtsOwnOptionsRun)
{
    // Qt's own options, in both the "-platform offscreen" and the "--platform=xcb" forms, pass
    // through with their values and write no output.
    const std::vector<std::vector<std::string>> runs = {
        {},
        {"-platform", "offscreen"},
        {"--platform=xcb"},
        {"-style", "fusion", "-reverse"},
        {"-display", ":1", "-qwindowgeometry", "100x100+0+0"},
    };
    for (const auto& args : runs) {
        const TCommandLine c = Parse(args);
        EXPECT_EQ(c.Action, TAction::Run) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(c.Output, "");
    }
}

TEST(CommandLine, VersionAndHelpAnswerAndExitZero)
{
    const TCommandLine version = Parse({"--version"});
    EXPECT_EQ(version.Action, TAction::ShowVersion);
    EXPECT_EQ(version.Output, "PieceCount 1.0\n");
    EXPECT_EQ(version.ExitCode, 0);

    // Both spellings of help give usage text that names --version, with exit code 0.
    for (const char* option : {"--help", "-h"}) {
        const TCommandLine help = Parse({option});
        EXPECT_EQ(help.Action, TAction::ShowHelp) << option;
        EXPECT_EQ(help.ExitCode, 0);
        EXPECT_NE(help.Output.find("Usage: piececount"), std::string::npos) << help.Output;
        EXPECT_NE(help.Output.find("--version"), std::string::npos);
    }
    // Help wins over version, whatever the order.
    EXPECT_EQ(Parse({"--version", "--help"}).Action, TAction::ShowHelp);
}

TEST(CommandLine, AnythingElseFailsWithExitCodeTwo)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each failure writes one line naming the offending argument, then the pointer to --help, and
    // exits with 2. "-v" is not taken as a short --version, and a Qt option without its value
    // fails too.
    const Case cases[] = {
        {{"--frobnicate"}, "piececount: unknown option '--frobnicate'\n"},
        {{"-v"}, "piececount: unknown option '-v'\n"},
        {{"--reverse=yes"}, "piececount: unknown option '--reverse=yes'\n"},
        {{"counts.txt"}, "piececount: unexpected argument 'counts.txt'\n"},
        {{"-"}, "piececount: unexpected argument '-'\n"},
        {{"-platform"}, "piececount: option '-platform' needs a value\n"},
        // An error anywhere spoils a --help or --version before it.
        {{"--version", "--bogus"}, "piececount: unknown option '--bogus'\n"},
    };
    for (const Case& c : cases) {
        const TCommandLine result = Parse(c.args);
        EXPECT_EQ(result.Action, TAction::Fail) << c.message;
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_EQ(result.Output, c.message + "Try 'piececount --help' for more information.\n");
    }
}

// With the shift record the export is an action of its own; its values are
// checked by the export. Without it the options are unknown.
TEST(CommandLine, TheExportIsAnActionWhereTheRecordIs)
{
    auto withExport = [](const std::vector<std::string>& args) {
        return ParseCommandLine(args, "piececount", "PieceCount 1.0", true);
    };
    EXPECT_EQ(withExport({"--export-csv", "-"}).Action, TAction::ExportCsv);
    // The export options may come in any order, and their values, "x" included, are not checked
    // here.
    EXPECT_EQ(withExport({"--from", "2026-12-01", "--export-csv", "out.csv", "--to", "x"}).Action, TAction::ExportCsv);
    // Help still wins over the export.
    EXPECT_EQ(withExport({"--export-csv", "-", "--help"}).Action, TAction::ShowHelp);
    EXPECT_NE(withExport({"--help"}).Output.find("--export-csv FILE"), std::string::npos);
    // Without the record, the help text does not offer the export.
    EXPECT_EQ(Parse({"--help"}).Output.find("--export-csv"), std::string::npos);

    // The export needs its file argument.
    const TCommandLine missing = withExport({"--export-csv"});
    EXPECT_EQ(missing.Action, TAction::Fail);
    EXPECT_EQ(missing.ExitCode, 2);
    // --from without --export-csv is a failure.
    EXPECT_EQ(withExport({"--from", "2026-12-01"}).Action, TAction::Fail);
    EXPECT_EQ(Parse({"--export-csv", "-"}).Output,
              "piececount: unknown option '--export-csv'\nTry 'piececount --help' for more information.\n");
}

} // namespace
