#include "platform/DirSearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/TempDir.h"

namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

void PrintTo(const WildcardCase& c, std::ostream* os) { *os << '"' << c.pattern << "\" ~ \"" << c.name << '"'; }

class MatchWildcardTable : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(MatchWildcardTable, MatchesTheWholeName)
{
    EXPECT_EQ(platform::MatchWildcard(GetParam().pattern, GetParam().name), GetParam().matches);
}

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

class FindFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"b.aws", "a.aws", "c.het", ".hidden.aws", "sub.aws.txt"})
            dir.WriteFile(name, "x");
        std::filesystem::create_directory(dir / "sub");
        std::filesystem::create_directory(dir / "dir.aws");
        dir.WriteFile("sub/x.aws", "x");
        dir.WriteFile("sub/y.het", "x");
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

TEST_F(FindFilesTest, GivesMatchingEntriesSortedWithAbsolutePaths)
{
    const auto found = platform::FindFiles(dir / "*.aws");
    EXPECT_EQ(Names(found),
              (std::vector<std::string>{".hidden.aws", "a.aws", "b.aws", "dir.aws", "link.aws", "pipe.aws"}));
    for (const auto& e : found)
        EXPECT_EQ(e.path, dir / e.name);
}

TEST_F(FindFilesTest, FlagsDirectoriesAndSystemEntries)
{
    const auto found = platform::FindFiles(dir / "*");
    const auto& file = Entry(found, "a.aws");
    EXPECT_FALSE(file.isDirectory);
    EXPECT_FALSE(file.isSystem);
    const auto& sub = Entry(found, "sub");
    EXPECT_TRUE(sub.isDirectory);
    EXPECT_FALSE(sub.isSystem);
    const auto& fifo = Entry(found, "pipe.aws");
    EXPECT_FALSE(fifo.isDirectory);
    EXPECT_TRUE(fifo.isSystem);
    // A link to a directory must not be followed by a recursive walk.
    const auto& link = Entry(found, "link.aws");
    EXPECT_FALSE(link.isDirectory);
    EXPECT_TRUE(link.isSystem);
    EXPECT_EQ(found.size(), 9u);
}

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
    const auto found = platform::FindFiles("*.het");
    const auto inSub = platform::FindFiles("sub/../sub/?.het");
    std::filesystem::current_path(previous);
    ASSERT_EQ(Names(found), std::vector<std::string>{"c.het"});
    EXPECT_EQ(found[0].path, dir / "c.het");
    ASSERT_EQ(Names(inSub), std::vector<std::string>{"y.het"});
    EXPECT_EQ(inSub[0].path, dir / "sub/y.het");
}

TEST_F(FindFilesTest, NothingMatchesGivesNothing)
{
    EXPECT_TRUE(platform::FindFiles(dir / "*.fkt").empty());
    EXPECT_TRUE(platform::FindFiles(dir / "missing/*.aws").empty());
    EXPECT_TRUE(platform::FindFiles(dir / "A.AWS").empty());
    EXPECT_TRUE(platform::FindFiles(dir.Path() + "/").empty());
}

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
