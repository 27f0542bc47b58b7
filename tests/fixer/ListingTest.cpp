// What each output option lists, the precedence of /v /q /p, the spinner, and
// the exit status as a count of broken files.

#include <gtest/gtest.h>

#include "tests/builder/TapeBuilder.h"
#include "tests/fixer/FixerProcess.h"
#include "tests/fixer/ScratchDir.h"

namespace fixertest {
namespace {

Bytes IntactTape()
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Block(80).TapeMark();
    return tapebuild::Build(plan).bytes;
}

// The intact tape with six zero bytes after it: an invalid all-zero header.
Bytes BrokenTape()
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Block(80).TapeMark();
    return tapebuild::Build(plan).AppendZeros(6).bytes;
}

// broken.aws, intact.aws and notes.txt, which the directory search returns in
// that order.
struct CThreeFiles {
    CThreeFiles()
    {
        dir.Write("broken.aws", BrokenTape());
        dir.Write("intact.aws", IntactTape());
        dir.Write("notes.txt", std::string("just some notes\n"));
    }
    [[nodiscard]] std::string Line(const char* prefix, const char* name) const
    {
        return prefix + dir.Path(name) + "\n";
    }
    CScratchDir dir;
};

enum class EListed { Nothing, Broken, All, Spinner };

struct ListingCase {
    std::string name;
    std::vector<std::string> options;
    EListed listed;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class FixerListing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(FixerListing, ListsWhatTheLastOutputOptionAsks)
{
    CThreeFiles files;
    std::vector<std::string> args = GetParam().options;
    const bool readOnly = std::find(args.begin(), args.end(), "/r") != args.end();
    args.push_back("*");
    const CFixerResult r = RunFixer(args, files.dir.Root());

    const std::string broken = files.Line(readOnly ? "/r " : "!! ", "broken.aws");
    const std::string all = broken + files.Line("OK ", "intact.aws") + files.Line(".. ", "notes.txt");
    // File character from the file count, header character from the header
    // count, which goes on from one file to the next: broken.aws reads three
    // headers (block, tapemark, the zeros), intact.aws three (the third meets
    // the end), notes.txt none.
    const std::string spinner = "/|\r//\r/-\r/\\\r-\\\r-|\r-/\r--\r\\-\r";
    const std::string expected[] = {"", broken, all, spinner};
    EXPECT_EQ(r.out, expected[static_cast<int>(GetParam().listed)]);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(files.dir.Read("broken.aws"), readOnly ? BrokenTape() : IntactTape());
    EXPECT_EQ(files.dir.Read("intact.aws"), IntactTape());
}

INSTANTIATE_TEST_SUITE_P(Options, FixerListing,
                         ::testing::Values(ListingCase{"NoOption", {}, EListed::Broken},                //
                                           ListingCase{"Verbose", {"/v"}, EListed::All},               //
                                           ListingCase{"Quiet", {"/q"}, EListed::Nothing},           //
                                           ListingCase{"Progress", {"/p"}, EListed::Spinner},           //
                                           ListingCase{"VerboseThenQuiet", {"/v", "/q"}, EListed::Nothing},     //
                                           ListingCase{"QuietThenVerbose", {"/q", "/v"}, EListed::All},         //
                                           ListingCase{"ProgressThenVerbose", {"/p", "/v"}, EListed::All},         //
                                           ListingCase{"VerboseThenProgress", {"/v", "/p"}, EListed::Spinner},     //
                                           ListingCase{"ProgressThenQuiet", {"/p", "/q"}, EListed::Nothing},     //
                                           ListingCase{"QuietThenProgress", {"/q", "/p"}, EListed::Spinner},     //
                                           ListingCase{"ReadOnly", {"/r"}, EListed::Broken},            //
                                           ListingCase{"ReadOnlyVerbose", {"/r", "/v"}, EListed::All},         //
                                           ListingCase{"ReadOnlyQuiet", {"/r", "/q"}, EListed::Nothing},     //
                                           ListingCase{"VerboseKeepGoingSubdirs", {"-V", "/k", "/s"}, EListed::All}));

TEST(FixerExitStatus, CountsBrokenFilesRepairedOrNot)
{
    for (const bool readOnly : {false, true}) {
        CScratchDir dir;
        dir.Write("one.aws", BrokenTape());
        dir.Write("two.aws", IntactTape());
        dir.Write("three.aws", BrokenTape());
        std::vector<std::string> args;
        if (readOnly)
            args.push_back("/r");
        args.push_back("*.aws");
        const CFixerResult r = RunFixer(args, dir.Root());
        const char* prefix = readOnly ? "/r " : "!! ";
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, prefix + dir.Path("one.aws") + "\n" + prefix + dir.Path("three.aws") + "\n");
        EXPECT_EQ(r.err, "");
        const Bytes expected = readOnly ? BrokenTape() : IntactTape();
        EXPECT_EQ(dir.Read("one.aws"), expected);
        EXPECT_EQ(dir.Read("three.aws"), expected);
        EXPECT_EQ(dir.Read("two.aws"), IntactTape());
    }
}

// The exit status is one byte: a count of broken files that does not fit
// stays at 254, so that it never reads as 0 (all intact) or 255 (-1, error).
TEST(FixerExitStatus, CountBeyondAByteStaysAt254)
{
    struct Case {
        int broken;
        int status;
    };
    for (const Case c : {Case{253, 253}, Case{254, 254}, Case{255, 254}, Case{256, 254}, Case{300, 254}}) {
        CScratchDir dir;
        std::string listing;
        for (int i = 0; i < c.broken; ++i) {
            const std::string name = "t" + std::to_string(1000 + i) + ".aws";
            dir.Write(name, BrokenTape());
            listing += "/r " + dir.Path(name) + "\n";
        }
        const CFixerResult r = RunFixer({"/r", "*.aws"}, dir.Root());
        EXPECT_EQ(r.exitCode, c.status) << c.broken;
        EXPECT_EQ(r.out, listing) << c.broken;
        EXPECT_EQ(r.err, "") << c.broken;
        for (const auto& [name, bytes] : dir.Snapshot())
            EXPECT_EQ(bytes, BrokenTape()) << name;
    }
}

TEST(FixerTrace, EveryLineAlsoGoesToTheDebuggerOutput)
{
    CThreeFiles files;
    const CFixerResult r = RunFixer({"/v", "*"}, files.dir.Root(), EInjectedFault::None, {"ORDAVIS_TRACE=1"});
    const std::string listing = files.Line("!! ", "broken.aws") + files.Line("OK ", "intact.aws") +
                                files.Line(".. ", "notes.txt");
    EXPECT_EQ(r.out, listing);
    EXPECT_EQ(r.err, "[trace] " + files.Line("!! ", "broken.aws") + "[trace] " + files.Line("OK ", "intact.aws") +
                         "[trace] " + files.Line(".. ", "notes.txt"));
    EXPECT_EQ(r.exitCode, 1);
}

TEST(FixerExitStatus, NothingMatchingIsNoError)
{
    CScratchDir dir;
    dir.Write("a.het", IntactTape());
    const CFixerResult r = RunFixer({"/v", "*.aws"}, dir.Root());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace fixertest
