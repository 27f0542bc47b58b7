/*
 * Tests the platform directory search. MatchWildcard is checked against a table of pattern and
 * name pairs, and FindFiles runs over a scratch tree of files, directories, a FIFO and links.
 * DisplayDirectory is checked with "." and ".." after a link, OpenDirectory climbs by open
 * handles, and SplitPattern splits a pattern in two. Matching is case-sensitive and covers the
 * whole name, "*" also matches a leading dot, and brackets are taken literally. A wildcard search
 * gives its entries sorted with absolute paths, and it lists links as links.
 */
#include "platform/DirSearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/common/TempDir.h"

namespace {

// One row of the matching table: the pattern, the name tried against it, and whether the pair must
// match.
struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// Lets gtest name each parameterized case by its pattern and name instead of dumping the struct's
// bytes.
void PrintTo(const WildcardCase& c, std::ostream* os) { *os << '"' << c.pattern << "\" ~ \"" << c.name << '"'; }

class MatchWildcardTable : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(MatchWildcardTable, MatchesTheWholeName)
{
    EXPECT_EQ(platform::MatchWildcard(GetParam().pattern, GetParam().name), GetParam().matches);
}

// Cases of note: "*" matches an empty name and a leading dot. "?" needs exactly one character, so
// "*?" rejects an empty name. "*a*a*a" against "aaaa" needs the match to back up. "[ab]" has no
// special meaning, so it matches only itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchWildcardTable,
    ::testing::Values(WildcardCase{"*", "tape.aws", true}, WildcardCase{"*", "", true},
                      WildcardCase{"*", ".hidden", true}, WildcardCase{"*.aws", ".aws", true},
                      WildcardCase{"*.aws", "tape.aws", true}, WildcardCase{"*.aws", "tape.AWS", false},
                      WildcardCase{"*.aws", "tape.aws.bak", false}, WildcardCase{"*.aws", "tape.awsx", false},
                      WildcardCase{"tape.aws", "tape.aws", true}, WildcardCase{"Tape.aws", "tape.aws", false},
                      WildcardCase{"?", "a", true}, WildcardCase{"?", "", false}, WildcardCase{"?", "ab", false},
                      WildcardCase{"vol??.het", "vol01.het", true}, WildcardCase{"vol??.het", "vol1.het", false},
                      WildcardCase{"a*b*c", "aXbYbZc", true}, WildcardCase{"a*b*c", "aXbYbZ", false},
                      WildcardCase{"*a*a*a", "aaaa", true}, WildcardCase{"**", "x", true},
                      WildcardCase{"*?", "", false}, WildcardCase{"", "", true}, WildcardCase{"", "a", false},
                      WildcardCase{"a", "", false}, WildcardCase{"[ab]", "a", false},
                      WildcardCase{"[ab]", "[ab]", true}));

// Each test gets a fresh tree in which things other than regular files also end in .aws: a
// directory named dir.aws, a FIFO named pipe.aws and a directory link named link.aws, next to a
// hidden .aws file and sub.aws.txt.
class FindFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"b.aws", "a.aws", "c.het", ".hidden.aws", "sub.aws.txt"})
            dir.Write(name, "x");
        std::filesystem::create_directory(dir / "sub");
        std::filesystem::create_directory(dir / "dir.aws");
        dir.Write("sub/x.aws", "x");
        dir.Write("sub/y.het", "x");
        // A FIFO gives an entry that is neither file, directory nor link.
        ASSERT_EQ(::mkfifo((dir / "pipe.aws").c_str(), 0600), 0);
        std::filesystem::create_directory_symlink(dir / "sub", dir / "link.aws");
    }

    [[nodiscard]] static std::vector<std::string> Names(const std::vector<platform::DirEntry>& entries)
    {
        std::vector<std::string> names;
        for (const auto& e : entries)
            names.push_back(e.name);
        return names;
    }

    // Throwing on an unknown name fails the test at once, rather than handing back a reference to
    // nothing.
    [[nodiscard]] static const platform::DirEntry& Entry(const std::vector<platform::DirEntry>& entries,
                                                         const std::string& name)
    {
        for (const auto& e : entries) {
            if (e.name == name)
                return e;
        }
        throw std::runtime_error("no entry " + name);
    }

    TempDir dir;
};

// Every entry whose name ends in .aws matches, whatever its kind and even when hidden, but
// sub.aws.txt does not. The order is by bytes, so the leading dot comes first.
TEST_F(FindFilesTest, GivesMatchingEntriesSortedWithAbsolutePaths)
{
    const auto found = platform::FindFiles(dir / "*.aws");
    EXPECT_EQ(Names(found),
              (std::vector<std::string>{".hidden.aws", "a.aws", "b.aws", "dir.aws", "link.aws", "pipe.aws"}));
    // Each path is the search directory joined with the entry name.
    for (const auto& e : found)
        EXPECT_EQ(e.path, dir / e.name);
}

TEST_F(FindFilesTest, ClassesEntriesAndFollowsNoLinkInASearch)
{
    ASSERT_EQ(::symlink("a.aws", (dir / "to-a.aws").c_str()), 0);
    const auto found = platform::FindFiles(dir / "*");
    using platform::EEntryKind;
    EXPECT_EQ(Entry(found, "a.aws").kind, EEntryKind::File);
    EXPECT_EQ(Entry(found, "sub").kind, EEntryKind::Directory);
    EXPECT_EQ(Entry(found, "pipe.aws").kind, EEntryKind::Other);
    // A search follows no link, to a directory or to a file.
    EXPECT_EQ(Entry(found, "link.aws").kind, EEntryKind::SymbolicLink);
    EXPECT_EQ(Entry(found, "to-a.aws").kind, EEntryKind::SymbolicLink);
    // Ten entries: the five regular files, sub, dir.aws, pipe.aws, link.aws and to-a.aws; "." and
    // ".." are not listed.
    EXPECT_EQ(found.size(), 10u);

    // A name without wildcards is followed to a file, never into a directory.
    const auto named = platform::FindFiles(dir / "to-a.aws");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].kind, EEntryKind::File);
    // link.aws points to a directory, so even the exact-name lookup reports the link itself.
    EXPECT_EQ(platform::FindFiles(dir / "link.aws").at(0).kind, EEntryKind::SymbolicLink);
}

// The directory part of the pattern decides where the search runs, and a name without wildcards
// there gives just that entry.
TEST_F(FindFilesTest, SearchesTheDirectoryThePatternNames)
{
    const auto found = platform::FindFiles(dir / "sub/*.aws");
    ASSERT_EQ(Names(found), std::vector<std::string>{"x.aws"});
    EXPECT_EQ(found[0].path, dir / "sub/x.aws");
    EXPECT_EQ(Names(platform::FindFiles(dir / "sub/y.het")), std::vector<std::string>{"y.het"});
}

TEST_F(FindFilesTest, RelativePatternGivesAbsolutePaths)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    // Both relative patterns are resolved against the current directory, which is put back before
    // any assertion can return early and leave later tests running inside the scratch tree.
    const auto found = platform::FindFiles("*.het");
    // "sub/../sub" comes back as the plain absolute path of sub, with no ".." left in it.
    const auto inSub = platform::FindFiles("sub/../sub/?.het");
    std::filesystem::current_path(previous);
    ASSERT_EQ(Names(found), std::vector<std::string>{"c.het"});
    EXPECT_EQ(found[0].path, dir / "c.het");
    ASSERT_EQ(Names(inSub), std::vector<std::string>{"y.het"});
    EXPECT_EQ(inSub[0].path, dir / "sub/y.het");
}

// No match, a missing directory, a name that differs only in case, and a pattern with an empty
// name part all give an empty list.
TEST_F(FindFilesTest, NothingMatchesGivesNothing)
{
    EXPECT_TRUE(platform::FindFiles(dir / "*.fkt").empty());
    EXPECT_TRUE(platform::FindFiles(dir / "missing/*.aws").empty());
    EXPECT_TRUE(platform::FindFiles(dir / "A.AWS").empty());
    EXPECT_TRUE(platform::FindFiles(dir.Path() + "/").empty());
}

TEST_F(FindFilesTest, DotDotAfterALinkIsResolvedByTheKernel)
{
    // deep/up is a link to sub/inner: deep/up/.. is sub, not deep.
    std::filesystem::create_directories(dir / "sub/inner");
    std::filesystem::create_directory(dir / "deep");
    ASSERT_EQ(::symlink("../sub/inner", (dir / "deep/up").c_str()), 0);
    const auto found = platform::FindFiles(dir / "deep/up/../*.het");
    ASSERT_EQ(Names(found), std::vector<std::string>{"y.het"});
    EXPECT_EQ(found[0].path, dir / "sub/y.het");
    // DisplayDirectory resolves "." and ".." the same way, giving sub and sub/inner rather than
    // trimming the text.
    EXPECT_EQ(platform::DisplayDirectory(dir / "deep/up/.."), dir / "sub");
    EXPECT_EQ(platform::DisplayDirectory(dir / "deep/up/."), dir / "sub/inner");
    // Without "." or ".." the path stays as typed, links and all.
    EXPECT_EQ(platform::DisplayDirectory(dir / "deep//up/"), dir / "deep/up");
}

// A child is opened relative to its open parent. FindFiles on an open directory builds paths from
// the display name passed in, here "shown", and not from the real location.
TEST_F(FindFilesTest, OpenDirectoryClimbsBackOnlyToTheDirectoryItLeft)
{
    platform::OpenDirectory top;
    ASSERT_TRUE(top.Open(dir.Path()));
    platform::OpenDirectory child;
    ASSERT_TRUE(child.OpenChild(top, "sub"));
    EXPECT_EQ(Names(platform::FindFiles(child, "shown", "*.aws", false)), std::vector<std::string>{"x.aws"});
    EXPECT_EQ(platform::FindFiles(child, "shown", "*.aws", false).at(0).path, "shown/x.aws");
    // Never into a directory through a link.
    platform::OpenDirectory viaLink;
    EXPECT_FALSE(viaLink.OpenChild(top, "link.aws"));

    platform::OpenDirectory parent;
    // OpenParent checks the directory it reaches against the Id passed in. The child's own Id does
    // not match, so the climb is refused and the object stays closed.
    EXPECT_FALSE(parent.OpenParent(child, child.Id()));
    EXPECT_FALSE(parent.IsOpen());
    ASSERT_TRUE(parent.OpenParent(child, top.Id()));
    EXPECT_EQ(parent.Id(), top.Id());
}

// The directory part keeps its trailing slash, and a pattern with no slash gives an empty
// directory part.
TEST(SplitPattern, SeparatesDirectoryAndName)
{
    std::string directory, name;
    platform::SplitPattern("/tapes/2024/*.aws", &directory, &name);
    EXPECT_EQ(directory, "/tapes/2024/");
    EXPECT_EQ(name, "*.aws");
    platform::SplitPattern("vol?.het", &directory, &name);
    EXPECT_EQ(directory, "");
    EXPECT_EQ(name, "vol?.het");
}

}  // namespace
