// Ordavis64 --find run as a program on generated tapes: match lines, exit
// statuses as grep's, the refusals of the Find dialog, code pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/ProgramRun.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;

namespace {

// The string's bytes as they are, with no code page conversion.
std::vector<std::uint8_t> Of(const std::string& s) { return {s.begin(), s.end()}; }

class FindProgramTest : public ::testing::Test {
protected:
    // Builds "--find OPTIONS TEXT IMAGE" and runs it with the temp folder as working directory.
    CProgramOutcome Find(std::vector<std::string> options, const std::string& text, const std::string& image)
    {
        std::vector<std::string> args{"--find"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(text);
        args.push_back(image);
        return RunProgram(ORDAVIS64_PATH, args, dir.Path(""));
    }

    // Rows: 0 "one FOO foo", 1 tapemark, 2 "FOOFOO", 3 the EBCDIC text
    // "SAY FOO", 4 "x\xE9\x80 FOO_", 5 tapemark.
    std::string Tape()
    {
        TapePlan plan(Format::Aws);
        plan.BytesBlock(Of("one FOO foo")).TapeMark().BytesBlock(Of("FOOFOO")).TextBlock("SAY FOO");
        plan.BytesBlock(Of("x\xE9\x80 FOO_")).TapeMark();
        return dir.Write("tape.aws", Build(plan).bytes);
    }

    listingfix::TempDir dir;
};

// One search: its options, the text, the expected exit status and the exact standard output.
struct FindCase {
    const char* name;
    std::vector<std::string> options;
    const char* text;
    int status;
    const char* out;
};

// Lets gtest name a failing parameter by its description instead of dumping its bytes.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindTable : public FindProgramTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTable, PrintsEveryMatch)
{
    const FindCase& c = GetParam();
    const CProgramOutcome outcome = Find(c.options, c.text, Tape());
    EXPECT_EQ(outcome.status, c.status) << c.name << "\n" << outcome.err;
    EXPECT_EQ(outcome.out, c.out) << c.name;
    EXPECT_EQ(outcome.err, "") << c.name;
}

// Each match line gives, tab separated, the row, the offset within the block, then the file and
// block. In row 2 "FOOFOO" holds FOO at 0 and 3, and "OFO" spans the join at 2. --word keeps only
// row 0, since neither FOOFOO nor FOO_ holds FOO as a whole word. The UTF-8 text converts to bytes
// E9 80, found at row 4 offset 1, where the hex case finds them.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTable,
    ::testing::Values(
        FindCase{"case minded, overlapping, in tape order", {}, "FOO", 0,
                 "0\t4\tFile: 1\tBlock: 1\n2\t0\tFile: 2\tBlock: 1\n2\t3\tFile: 2\tBlock: 1\n"
                 "4\t4\tFile: 2\tBlock: 3\n"},
        FindCase{"across a repeat", {}, "OFO", 0, "2\t2\tFile: 2\tBlock: 1\n"},
        FindCase{"ignoring case", {"--ignore-case"}, "foo", 0,
                 "0\t4\tFile: 1\tBlock: 1\n0\t8\tFile: 1\tBlock: 1\n2\t0\tFile: 2\tBlock: 1\n"
                 "2\t3\tFile: 2\tBlock: 1\n4\t4\tFile: 2\tBlock: 3\n"},
        FindCase{"whole words", {"--word"}, "FOO", 0, "0\t4\tFile: 1\tBlock: 1\n"},
        FindCase{"EBCDIC bytes of the text", {"--ebcdic", "37"}, "SAY FOO", 0, "3\t0\tFile: 2\tBlock: 2\n"},
        // Every option takes the code pages of the one list, 924 under its
        // system number too.
        FindCase{"code page 924", {"--ebcdic", "924"}, "SAY FOO", 0, "3\t0\tFile: 2\tBlock: 2\n"},
        FindCase{"code page 20924", {"--ebcdic", "20924"}, "SAY FOO", 0, "3\t0\tFile: 2\tBlock: 2\n"},
        FindCase{"EBCDIC read as text", {"--ebcdic", "1047", "--ignore-case", "--word"}, "say", 0,
                 "3\t0\tFile: 2\tBlock: 2\n"},
        FindCase{"hex with prefix", {"--hex"}, "0x464F4F5F", 0, "4\t4\tFile: 2\tBlock: 3\n"},
        FindCase{"hex digits alone, any case", {"--hex"}, "e980", 0, "4\t1\tFile: 2\tBlock: 3\n"},
        FindCase{"UTF-8 text searched as Windows-1252", {}, "\xC3\xA9\xE2\x82\xAC", 0, "4\t1\tFile: 2\tBlock: 3\n"},
        FindCase{"nothing found", {}, "BAR", 1, ""},
        FindCase{"case minded finds no lower case", {}, "ONE", 1, ""}));

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // expected in standard error
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTable : public FindProgramTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTable, IsABadCommandLine)
{
    const RefusalCase& c = GetParam();
    std::vector<std::string> args{"--find"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // A last argument of IMAGE is replaced by the path of a freshly written tape, so each refusal
    // comes from the text or the options. The missing-image case has no such argument.
    if (!args.empty() && args.back() == "IMAGE")
        args.back() = Tape();
    const CProgramOutcome outcome = RunProgram(ORDAVIS64_PATH, args, dir.Path(""));
    // Status 2, with nothing on standard output, is kept apart from 1 for nothing found.
    EXPECT_EQ(outcome.status, 2) << c.name;
    EXPECT_EQ(outcome.out, "") << c.name;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.name << "\n" << outcome.err;
}

// Odd digit counts and non-hex text are invalid. The 66-digit message ends at the newline, without
// the "(too long)" that 130 digits get. "A\xC3" breaks at byte 2, counted from 1. The code pages
// accepted are 37, 500, 1047 and 924.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTable,
    ::testing::Values(
        RefusalCase{"odd hex digits", {"--hex", "0xC1C", "IMAGE"}, "Ordavis64: --find: Invalid hex string\n"},
        RefusalCase{"66 hex digits", {"--hex", std::string(66, 'A'), "IMAGE"}, "--find: Invalid hex string\n"},
        RefusalCase{"130 hex digits", {"--hex", std::string(130, 'A'), "IMAGE"}, "Invalid hex string (too long)"},
        RefusalCase{"not hex", {"--hex", "X'C1'", "IMAGE"}, "Invalid hex string"},
        RefusalCase{"empty text", {"", "IMAGE"}, "Please enter a value to search for"},
        RefusalCase{"not a whole word", {"--word", "A B", "IMAGE"}, "Please enter a whole word"},
        RefusalCase{"65 characters", {std::string(65, 'A'), "IMAGE"},
                    "Please enter a string not longer than 64 characters"},
        RefusalCase{"character outside Windows-1252", {"\xC4\x81", "IMAGE"}, "Windows-1252 cannot hold"},
        RefusalCase{"malformed UTF-8", {"A\xC3", "IMAGE"}, "Windows-1252 cannot hold, at byte 2"},
        RefusalCase{"unknown code page", {"--ebcdic", "273", "FOO", "IMAGE"}, "code page must be 37, 500, 1047 or 924"},
        RefusalCase{"unknown option", {"--regex", "FOO", "IMAGE"}, "unknown option \"--regex\""},
        RefusalCase{"missing image", {"FOO"}, "--find: missing argument"}));

// Status 3 keeps an image that cannot be opened apart from 1, nothing found, and the message names
// the path.
TEST_F(FindProgramTest, AnImageThatCannotBeOpenedIsTroubleNotNothingFound)
{
    const CProgramOutcome outcome = RunProgram(ORDAVIS64_PATH, {"--find", "FOO", "/nonexistent/tape.aws"}, dir.Path(""));
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("/nonexistent/tape.aws"), std::string::npos) << outcome.err;
}

TEST_F(FindProgramTest, TextStartingWithDashesAfterTheEndOfOptions)
{
    TapePlan plan(Format::Aws);
    plan.BytesBlock(Of("a --x"));
    const std::string image = dir.Write("dash.aws", Build(plan).bytes);
    // After "--" the text "--x" is searched for rather than parsed as an option; it starts at
    // offset 2 of "a --x".
    const CProgramOutcome outcome = RunProgram(ORDAVIS64_PATH, {"--find", "--", "--x", image}, dir.Path(""));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "0\t2\tFile: 1\tBlock: 1\n");
}

TEST_F(FindProgramTest, HelpDescribesFind)
{
    const CProgramOutcome outcome = RunProgram(ORDAVIS64_PATH, {"--help"}, dir.Path(""));
    // --help exits 0 and prints its text on standard output.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("Ordavis64 --find [--hex] [--ignore-case] [--word] [--ebcdic CP] [--json] TEXT IMAGE\n"),
              std::string::npos);
    // The statuses of grep: 0 found, 1 nothing found, 2 and up trouble.
    EXPECT_NE(outcome.out.find("  0    done (--find: something was found)\n  1    --find found nothing\n"),
              std::string::npos);
}

}  // namespace
