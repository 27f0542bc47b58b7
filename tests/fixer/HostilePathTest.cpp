// Paths that could lead a run to a file the user did not mean: symbolic links
// with "..", links met by a search, and file names that hold terminal
// control characters. Every case checks the whole tree afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/File.h"
#include "tests/fixer/FixerProcess.h"
#include "tests/fixer/ScratchDir.h"
#include "tests/fixer/SmallTapes.h"
#include "tests/utility/InertText.h"

namespace fixertest {
namespace {

constexpr int kFailed = 255;  // exit status -1

void Link(const CScratchDir& dir, const std::string& target, const std::string& relative)
{
    ASSERT_EQ(::symlink(target.c_str(), dir.Path(relative).c_str()), 0) << relative;
}

// What the run should leave: the tree before it with these files repaired.
std::map<std::string, Bytes> WithRepaired(std::map<std::string, Bytes> tree, const std::vector<std::string>& repaired)
{
    for (const std::string& name : repaired)
        tree.at(name) = IntactTape();
    return tree;
}

// x/L is a link to ../a/b: for the kernel x/L/.. is a, not x.
struct CLinkAndDotDot {
    CLinkAndDotDot()
    {
        dir.Write("a/target.aws", BrokenTape());
        dir.Write("a/other.aws", BrokenTape());
        dir.MakeDir("a/b");
        dir.Write("x/target.aws", BrokenTape());
        Link(dir, "../a/b", "x/L");
    }
    CScratchDir dir;
};

TEST(FixerHostilePath, DotDotAfterALinkNamesWhatTheKernelResolves)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> repaired;  // under a/
    };
    for (const Case& c : std::vector<Case>{{{"L/../target.aws"}, {"target.aws"}},
                                           {{"L/../*.aws"}, {"other.aws", "target.aws"}},
                                           {{"/s", "L/./../*"}, {"other.aws", "target.aws"}},
                                           {{"./L/../target.aws"}, {"target.aws"}}}) {
        CLinkAndDotDot tree;
        const auto before = tree.dir.Snapshot();
        const CFixerResult r = RunFixer(c.args, tree.dir.Path("x"));
        std::string listing;
        std::vector<std::string> repaired;
        for (const std::string& name : c.repaired) {
            listing += "!! " + tree.dir.Path("a/" + name) + "\n";
            repaired.push_back("a/" + name);
        }
        EXPECT_EQ(r.out, listing) << c.args.back();
        EXPECT_EQ(r.err, "") << c.args.back();
        EXPECT_EQ(r.exitCode, static_cast<int>(c.repaired.size())) << c.args.back();
        EXPECT_EQ(tree.dir.Snapshot(), WithRepaired(before, repaired)) << c.args.back();
    }
}

// tree/ holds links out of itself; outside/ must never be touched by a search.
struct CLinksOutOfTheTree {
    CLinksOutOfTheTree()
    {
        dir.Write("outside/victim.tape", BrokenTape());
        dir.Write("tree/real.aws", BrokenTape());
        dir.Write("tree/sub/deep.aws", BrokenTape());
        Link(dir, "../outside/victim.tape", "tree/innocent.aws");
        Link(dir, "../../outside/victim.tape", "tree/sub/also.aws");
        Link(dir, "../outside", "tree/outdir");
        Link(dir, "nowhere.aws", "tree/dangling.aws");
    }
    [[nodiscard]] std::string Skipped(const std::string& relative) const
    {
        return "-- " + dir.Path(relative) + "  (symbolic link, not followed)\n";
    }
    CScratchDir dir;
};

TEST(FixerHostilePath, LinksMetByASearchAreNotFollowed)
{
    CLinksOutOfTheTree t;
    const auto before = t.dir.Snapshot();

    const CFixerResult quiet = RunFixer({"/s", "tree/*"}, t.dir.Root());
    EXPECT_EQ(quiet.out, "!! " + t.dir.Path("tree/real.aws") + "\n!! " + t.dir.Path("tree/sub/deep.aws") + "\n");
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.exitCode, 2);
    EXPECT_EQ(t.dir.Snapshot(), WithRepaired(before, {"tree/real.aws", "tree/sub/deep.aws"}));

    // With /v each link is listed as skipped; nothing else changes.
    const CFixerResult verbose = RunFixer({"/s", "/v", "*"}, t.dir.Path("tree"));
    EXPECT_EQ(verbose.out, t.Skipped("tree/dangling.aws") + t.Skipped("tree/innocent.aws") +
                               t.Skipped("tree/outdir") + "OK " + t.dir.Path("tree/real.aws") + "\n" +
                               t.Skipped("tree/sub/also.aws") + "OK " + t.dir.Path("tree/sub/deep.aws") + "\n");
    EXPECT_EQ(verbose.err, "");
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_EQ(t.dir.Read("outside/victim.tape"), BrokenTape());
}

TEST(FixerHostilePath, ALinkNamedWithoutWildcardsIsFollowed)
{
    CLinksOutOfTheTree t;
    const auto before = t.dir.Snapshot();
    const CFixerResult r = RunFixer({"tree/innocent.aws"}, t.dir.Root());
    EXPECT_EQ(r.out, "!! " + t.dir.Path("tree/innocent.aws") + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(t.dir.Snapshot(), WithRepaired(before, {"outside/victim.tape"}));

    // A named dangling link is opened as asked, and says why it cannot be.
    const CFixerResult gone = RunFixer({"tree/dangling.aws"}, t.dir.Root());
    EXPECT_EQ(gone.out, "");
    EXPECT_EQ(gone.err, "** ERROR opening file \"" + t.dir.Path("tree/dangling.aws") +
                            "\": The system cannot find the file specified.\n");
    EXPECT_EQ(gone.exitCode, kFailed);
}

TEST(FixerHostilePath, ControlCharactersInFileNamesAreShownNotObeyed)
{
    struct Name {
        std::string onDisk;
        std::string shown;
    };
    const std::vector<Name> names = {
        {"1 clear\x1b[2J.aws", "1 clear^[[2J.aws"},
        {"2 title\x1b]0;owned\x07.aws", "2 title^[]0;owned^G.aws"},
        {"3 forged\r\n!! \x0d.aws", "3 forged^M^J!! ^M.aws"},
        {"4 csi\xc2\x9b" "31m.aws", "4 csiM-^[31m.aws"},
        {"5 byte\x9b.aws", "5 byte\xe2\x80\xba.aws"},
        {"6 caf\xc3\xa9.aws", "6 caf\xc3\xa9.aws"},
    };
    CScratchDir dir;
    for (const Name& name : names)
        dir.Write(name.onDisk, BrokenTape());
    const auto before = dir.Snapshot();

    const CFixerResult listed = RunFixer({"/r", "*.aws"}, dir.Root());
    std::string expected;
    for (const Name& name : names)
        expected += "/r " + dir.Root() + "/" + name.shown + "\n";
    EXPECT_EQ(listed.out, expected);
    EXPECT_TRUE(IsInertOnATerminal(listed.out));
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.exitCode, static_cast<int>(names.size()));
    EXPECT_EQ(dir.Snapshot(), before);

    // The error line shows the name the same way.
    platform::File held;
    ASSERT_TRUE(held.OpenExclusive(dir.Path(names[1].onDisk), platform::Access::Read));
    const CFixerResult error = RunFixer({names[1].onDisk}, dir.Root());
    EXPECT_EQ(error.err, "** ERROR opening file \"" + dir.Root() + "/" + names[1].shown +
                             "\": The process cannot access the file because it is being used by another process.\n");
    EXPECT_EQ(error.exitCode, kFailed);

    // So does the command line's error for an option word.
    const CFixerResult option = RunFixer({"-\x1b]0;x\x07", "a.aws"}, dir.Root());
    EXPECT_EQ(option.err.rfind("\nERROR: Unknown option: -^[]0;x^G\n\n", 0), 0u) << option.err;
    EXPECT_TRUE(IsInertOnATerminal(option.err));
    EXPECT_EQ(option.exitCode, kFailed);
    EXPECT_EQ(dir.Snapshot(), before);
}

}  // namespace
}  // namespace fixertest
