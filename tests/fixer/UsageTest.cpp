// The command line: usage text, option errors, and which arguments are
// options, paths or surplus.

#include <gtest/gtest.h>

#include "tests/builder/TapeBuilder.h"
#include "tests/fixer/FixerProcess.h"
#include "tests/fixer/ScratchDir.h"

namespace fixertest {
namespace {

// The fixer reports every usage and option error with exit status -1, and a process exit status is
// read back as an unsigned byte, so -1 arrives here as 255.
constexpr int kFailed = 255;  // exit status -1

// The full usage text, expected byte for byte on standard error; it opens and closes with a blank
// line, so the /? test compares it as it stands and ErrorThenUsage appends it unchanged.
const std::string kUsage =
    "\n"
    "    NAME\n"
    "\n"
    "        Kelmend, Version: 1.0.0.5961\n"
    "        Copyright (C) 2025, Halvren\n"
    "\n"
    "    SYNOPSIS\n"
    "\n"
    "        Ordamend64   [OPTIONS]   file\n"
    "\n"
    "    ARGUMENTS\n"
    "\n"
    "        file   The name of the file(s) to be processed.\n"
    "               May be specified as a wildcard pattern.\n"
    "\n"
    "    OPTIONS\n"
    "\n"
    "        /r     read-only   (don't fix any broken files)\n"
    "        /k     keepgoing   (do not abort if any errors)\n"
    "        /s     subdirs     (process subdirectories too)\n"
    "        /v     verbose     (list *ALL* files processed)\n"
    "        /q     quiet       (don't list files processed)\n"
    "        /p     progress    (/q progress indicator only)\n"
    "\n"
    "    WARNING!\n"
    "\n"
    "        If you use a wildcard pattern as your filename\n"
    "        and/or specify the /s subdirectory option make\n"
    "        VERY sure all of the files to be processed are\n"
    "        actually AWS, HET or FKT emulated tape files!\n"
    "\n"
    "        ALL files that start with a valid 6-byte header\n"
    "        will be processed and if the file is not a tape\n"
    "        file it will be 'fixed', resulting in a damaged\n"
    "        file if the file is not an actual emulated tape!\n"
    "\n"
    "        For example, if the file is an operating system\n"
    "        control file that by coincidence, begins with a\n"
    "        sequence of 6 binary bytes that looks identical\n"
    "        to an emulated tape file tapemark block then it\n"
    "        will be processed as a tape file and 'fixed'!!\n"
    "        (resulting in a damaged operating system file)\n"
    "\n"
    "        Be VERY CAREFUL when using wildcards and/or the\n"
    "        '/s' subdirectory option! YOU HAVE BEEN WARNED!\n"
    "\n"
    "    EXIT STATUS\n"
    "\n"
    "       -1      Unrecoverable error (syntax, I/O, etc).\n"
    "        n      Number of files fixed or needing fixed.\n"
    "\n";

// An error puts a blank line before "ERROR:" and two newlines after the message, then the whole
// usage text; for example "Unknown option: /x" gives "\nERROR: Unknown option: /x\n\n" followed by
// kUsage.
std::string ErrorThenUsage(const std::string& message) { return "\nERROR: " + message + "\n\n" + kUsage; }

// A tape whose chain breaks after its first block: any run that got as far as
// the file would change or list it.
Bytes BrokenTape()
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Block(80).TapeMark();
    tapebuild::Image image = tapebuild::Build(plan);
    // These six zero bytes after the tapemark are what a repair removes, leaving the block's
    // header, its 80 data bytes and the tapemark.
    image.AppendZeros(6);
    return image.bytes;
}

TEST(FixerUsage, QuestionMarkPrintsOnlyTheUsageText)
{
    CScratchDir dir;
    // Both spellings print only the usage text, with no ERROR line, yet still exit with the
    // failure status and write nothing to standard output.
    for (const char* option : {"/?", "-?"}) {
        const CFixerResult r = RunFixer({option}, dir.Root());
        EXPECT_EQ(r.exitCode, kFailed) << option;
        EXPECT_EQ(r.err, kUsage) << option;
        EXPECT_EQ(r.out, "") << option;
    }
}

TEST(FixerUsage, NoArgumentsIsAMissingFileArgument)
{
    CScratchDir dir;
    // An empty argument list gets the same message as a line that holds only options.
    const CFixerResult r = RunFixer({}, dir.Root());
    EXPECT_EQ(r.exitCode, kFailed);
    EXPECT_EQ(r.err, ErrorThenUsage("Missing 'file' argument"));
    EXPECT_EQ(r.out, "");
}

// One table row: the test's name, the arguments passed, and the message expected after "ERROR: ".
struct CommandLineError {
    std::string name;
    std::vector<std::string> args;
    std::string message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CommandLineError& c, std::ostream* os) { *os << c.name; }

class FixerCommandLineError : public ::testing::TestWithParam<CommandLineError> {};

TEST_P(FixerCommandLineError, PrintsTheErrorAndUsageAndTouchesNoFile)
{
    CScratchDir dir;
    const Bytes broken = BrokenTape();
    // Two broken images are written because any run that reached the file step would list or
    // repair them; comparing both afterwards shows that a command-line error ends the run before
    // any file is opened, including the row that names b.aws.
    dir.Write("a.aws", broken);
    dir.Write("b.aws", broken);
    const CFixerResult r = RunFixer(GetParam().args, dir.Root());
    EXPECT_EQ(r.exitCode, kFailed);
    EXPECT_EQ(r.err, ErrorThenUsage(GetParam().message));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.Read("a.aws"), broken);
    EXPECT_EQ(dir.Read("b.aws"), broken);
}

// Before the first path, an unrecognized word is an "Unknown option"; after a path, any word that
// looks like an option is an "Unknown argument". Only one letter counts as an option, so "-rk" and
// "/rv" are rejected, and a line with only options reports the missing file.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixerCommandLineError,
    ::testing::Values(CommandLineError{"UnknownSlashOption", {"/x", "a.aws"}, "Unknown option: /x"},
                      CommandLineError{"UnknownDashOption", {"-x", "a.aws"}, "Unknown option: -x"},
                      CommandLineError{"TwoLettersInOneOption", {"-rk", "a.aws"}, "Unknown option: -rk"},
                      CommandLineError{"LoneDash", {"-", "a.aws"}, "Unknown option: -"},
                      CommandLineError{"DoubleDash", {"/r", "--", "a.aws"}, "Unknown option: --"},
                      // "/r /v" typed as one word names no file and must not let a.aws be repaired.
                      CommandLineError{"SlashWord", {"/rv", "a.aws"}, "Unknown option: /rv"},
                      CommandLineError{"SlashWordAlone", {"/rk"}, "Unknown option: /rk"},
                      CommandLineError{"SlashWordAfterOption", {"/r", "/Rv", "a.aws"}, "Unknown option: /Rv"},
                      CommandLineError{"LoneSlash", {"/", "a.aws"}, "Unknown option: /"},
                      CommandLineError{"LoneSlashWithSubdirs", {"/s", "/"}, "Unknown option: /"},
                      CommandLineError{"SlashWordAfterFile", {"a.aws", "/rv"}, "Unknown argument: /rv"},
                      CommandLineError{"OnlyOptions", {"/r"}, "Missing 'file' argument"},
                      CommandLineError{"OnlyOutputOptions", {"-v", "-q"}, "Missing 'file' argument"},
                      CommandLineError{"SlashOptionAfterFile", {"a.aws", "/r"}, "Unknown argument: /r"},
                      CommandLineError{"DashOptionAfterFile", {"a.aws", "-k"}, "Unknown argument: -k"},
                      CommandLineError{"OptionAfterSecondFile", {"a.aws", "b.aws", "-V"}, "Unknown argument: -V"},
                      CommandLineError{"QuestionMarkAfterFile", {"/r", "a.aws", "/?"}, "Unknown argument: /?"},
                      // The first surplus option is named, not the last.
                      CommandLineError{"FirstSurplusOptionNamed", {"a.aws", "-x", "/y"}, "Unknown argument: -x"},
                      // /? ends parsing only where options are read.
                      CommandLineError{"UnknownBeforeQuestionMark", {"/q", "/z", "/?"}, "Unknown option: /z"}),
    [](const ::testing::TestParamInfo<CommandLineError>& info) { return info.param.name; });

TEST(FixerUsage, OptionLettersIgnoreCase)
{
    CScratchDir dir;
    const Bytes broken = BrokenTape();
    dir.Write("a.aws", broken);
    // Option letters are taken in either case and after either prefix: -R selects read-only, so
    // the broken file is only listed with "/r " and left as it was, and exit 1 counts it as
    // needing a fix.
    const CFixerResult r = RunFixer({"-R", "/V", "a.aws"}, dir.Root());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "/r " + dir.Path("a.aws") + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("a.aws"), broken);
}

// An argument beginning with '/' and longer than two characters is a path
// when it holds a second '/' or names an existing entry; otherwise it is an
// option word (the table above).
TEST(FixerUsage, SlashArgumentsThatCanBePathsArePaths)
{
    CScratchDir dir;
    const Bytes broken = BrokenTape();
    dir.Write("a.aws", broken);
    // Paths that match nothing, and /tmp, a directory without /s: no file, no error.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"/r", "/no/such/dir/*.aws"}, {"/r", "//rv"}, {"/r", "/tmp"}, {"/r", "a.aws", "/no/such/dir"}}) {
        const CFixerResult r = RunFixer(args, dir.Root());
        // Only the last argument list names a.aws, so only it lists a file and exits 1; the others
        // find nothing, print nothing and exit 0.
        const bool namesA = args[1] == "a.aws";
        EXPECT_EQ(r.exitCode, namesA ? 1 : 0) << args[1];
        EXPECT_EQ(r.out, namesA ? "/r " + dir.Path("a.aws") + "\n" : "") << args[1];
        EXPECT_EQ(r.err, "") << args[1];
    }
    EXPECT_EQ(dir.Read("a.aws"), broken);

    // An absolute path to the image works as a file argument.
    const CFixerResult r = RunFixer({dir.Path("a.aws")}, "/");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "!! " + dir.Path("a.aws") + "\n");
    // The repair cut the six trailing zero bytes: 6 + 80 + 6 = 92 bytes remain.
    EXPECT_EQ(dir.Read("a.aws").size(), 6u + 80u + 6u);
}

}  // namespace
}  // namespace fixertest
