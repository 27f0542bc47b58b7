// Which files a run looks at: patterns, /s recursion, several file arguments,
// hidden files, and the entries that are skipped (directories without /s,
// FIFOs, devices, links to directories).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/fixer/FixerProcess.h"
#include "tests/fixer/ScratchDir.h"
#include "tests/fixer/SmallTapes.h"

namespace fixertest {
namespace {

// Broken images at these places; the listing shows which were repaired.
void WriteBroken(const CScratchDir& dir, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        dir.Write(name, BrokenTape());
}

std::string Repaired(const CScratchDir& dir, const std::vector<std::string>& names)
{
    std::string lines;
    for (const std::string& name : names)
        lines += "!! " + dir.Path(name) + "\n";
    return lines;
}

TEST(FixerWalk, StarWithSubdirsEntersEveryDirectory)
{
    CScratchDir dir;
    const std::vector<std::string> all = {"other.dir/x.het", "sub/deeper/deep.aws", "sub/inner.aws", "top.aws"};
    WriteBroken(dir, all);

    const CFixerResult flat = RunFixer({"/r", "*"}, dir.Root());
    EXPECT_EQ(flat.out, "/r " + dir.Path("top.aws") + "\n");
    EXPECT_EQ(flat.exitCode, 1);

    // Depth first, each directory's entries in name order.
    const CFixerResult r = RunFixer({"/s", "*"}, dir.Root());
    EXPECT_EQ(r.out, Repaired(dir, all));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 4);
    for (const std::string& name : all)
        EXPECT_EQ(dir.Read(name), IntactTape()) << name;
}

TEST(FixerWalk, PatternWithSubdirsEntersOnlyMatchingDirectories)
{
    CScratchDir dir;
    WriteBroken(dir, {"box.aws/in.aws", "box.aws/in.het", "box.aws/nested.aws/n.aws", "box.aws/plain/p.aws",
                      "sub/inner.aws", "top.aws"});
    const CFixerResult r = RunFixer({"/s", "*.aws"}, dir.Root());
    EXPECT_EQ(r.out, Repaired(dir, {"box.aws/in.aws", "box.aws/nested.aws/n.aws", "top.aws"}));
    EXPECT_EQ(r.exitCode, 3);
    for (const char* untouched : {"box.aws/in.het", "box.aws/plain/p.aws", "sub/inner.aws"})
        EXPECT_EQ(dir.Read(untouched), BrokenTape()) << untouched;
}

TEST(FixerWalk, PatternWithADirectoryPartAppliesAtEveryLevel)
{
    CScratchDir dir;
    WriteBroken(dir, {"tapes/a.aws", "tapes/old/b.aws", "tapes/old/older/c.aws", "tapes/old/notes.txt"});
    // An absolute pattern, run from another directory.
    const CFixerResult r = RunFixer({"/s", "/r", dir.Path("tapes") + "/*"}, "/");
    EXPECT_EQ(r.out, "/r " + dir.Path("tapes/a.aws") + "\n/r " + dir.Path("tapes/old/b.aws") + "\n/r " +
                         dir.Path("tapes/old/notes.txt") + "\n/r " + dir.Path("tapes/old/older/c.aws") + "\n");
    EXPECT_EQ(r.exitCode, 4);
    // A relative one with a directory part.
    const CFixerResult rel = RunFixer({"/s", "tapes/*.aws"}, dir.Root());
    EXPECT_EQ(rel.out, Repaired(dir, {"tapes/a.aws"}));
    const CFixerResult star = RunFixer({"/s", "tapes/*"}, dir.Root());
    EXPECT_EQ(star.out, Repaired(dir, {"tapes/old/b.aws", "tapes/old/notes.txt", "tapes/old/older/c.aws"}));
}

TEST(FixerWalk, DirectoriesAreNeverProcessedAsFiles)
{
    CScratchDir dir;
    dir.MakeDir("looks.aws");
    WriteBroken(dir, {"looks.aws/inside.aws"});
    const CFixerResult r = RunFixer({"/v", "looks.aws"}, dir.Root());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(dir.Read("looks.aws/inside.aws"), BrokenTape());
}

TEST(FixerWalk, HiddenFilesAreProcessed)
{
    CScratchDir dir;
    WriteBroken(dir, {".hidden.aws", ".config/tape.aws", "visible.aws"});
    const CFixerResult r = RunFixer({"/s", "*"}, dir.Root());
    EXPECT_EQ(r.out, Repaired(dir, {".config/tape.aws", ".hidden.aws", "visible.aws"}));
    EXPECT_EQ(r.exitCode, 3);
}

TEST(FixerWalk, MatchingIsCaseSensitive)
{
    CScratchDir dir;
    WriteBroken(dir, {"lower.aws", "UPPER.AWS"});
    const CFixerResult r = RunFixer({"*.aws"}, dir.Root());
    EXPECT_EQ(r.out, Repaired(dir, {"lower.aws"}));
    EXPECT_EQ(dir.Read("UPPER.AWS"), BrokenTape());
}

TEST(FixerWalk, FifosDevicesAndLinksAreSkipped)
{
    CScratchDir dir;
    WriteBroken(dir, {"real.aws", "sub/inner.aws"});
    ASSERT_EQ(::mkfifo(dir.Path("pipe.aws").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/null", dir.Path("null.aws").c_str()), 0);
    // Links back up the tree: following them would never end.
    ASSERT_EQ(::symlink("..", dir.Path("sub/loop.aws").c_str()), 0);
    ASSERT_EQ(::symlink(dir.Root().c_str(), dir.Path("root.aws").c_str()), 0);
    // A link to a regular file is passed by too: a search takes only what it finds.
    ASSERT_EQ(::symlink("real.aws", dir.Path("to-real.aws").c_str()), 0);
    const auto skipped = [&](const std::string& name) {
        return "-- " + dir.Path(name) + "  (symbolic link, not followed)\n";
    };

    const CFixerResult r = RunFixer({"/s", "/v", "*"}, dir.Root());
    EXPECT_EQ(r.out, skipped("null.aws") + "!! " + dir.Path("real.aws") + "\n" + skipped("root.aws") +
                         "!! " + dir.Path("sub/inner.aws") + "\n" + skipped("sub/loop.aws") + skipped("to-real.aws"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 2);

    // Without /v the links are passed by without a word.
    WriteBroken(dir, {"real.aws"});
    const CFixerResult plain = RunFixer({"/s", "*"}, dir.Root());
    EXPECT_EQ(plain.out, Repaired(dir, {"real.aws"}));
    EXPECT_EQ(plain.exitCode, 1);
}

TEST(FixerWalk, SeveralFileArgumentsInTheirOrder)
{
    CScratchDir dir;
    WriteBroken(dir, {"a.aws", "b.het", "c.fkt", "d.aws"});
    const CFixerResult r = RunFixer({"/v", "d.aws", "*.het", "missing.aws", "a.aws", "a.aws"}, dir.Root());
    EXPECT_EQ(r.out, Repaired(dir, {"d.aws", "b.het", "a.aws"}) + "OK " + dir.Path("a.aws") + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(dir.Read("c.fkt"), BrokenTape());
}

TEST(FixerWalk, VeryDeepTreeIsWalkedToTheBottom)
{
    CScratchDir dir;
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "d/";
    WriteBroken(dir, {deep + "bottom.aws", "top.aws"});
    const CFixerResult r = RunFixer({"/s", "*"}, dir.Root());
    EXPECT_EQ(r.out, Repaired(dir, {deep + "bottom.aws", "top.aws"}));
    EXPECT_EQ(r.exitCode, 2);
}

// A directory held open by descriptor, for trees whose paths are longer than
// the system lets a path be.
class CDirFd {
public:
    explicit CDirFd(int fd) : m_fd(fd) {}
    ~CDirFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CDirFd(const CDirFd&) = delete;
    CDirFd& operator=(const CDirFd&) = delete;
    // Makes (when asked) and enters the subdirectory name.
    void Enter(const std::string& name, bool make)
    {
        if (make) {
            ASSERT_EQ(::mkdirat(m_fd, name.c_str(), 0755), 0);
        }
        const int next = ::openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(next, 0);
        ::close(m_fd);
        m_fd = next;
    }
    void Write(const std::string& name, const Bytes& bytes) const
    {
        const int fd = ::openat(m_fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
    [[nodiscard]] Bytes Read(const std::string& name) const
    {
        Bytes bytes(1 << 16);
        const int fd = ::openat(m_fd, name.c_str(), O_RDONLY);
        if (fd < 0)
            return {};
        const ssize_t got = ::read(fd, bytes.data(), bytes.size());
        ::close(fd);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }

private:
    int m_fd;
};

TEST(FixerWalk, TreeDeeperThanAPathCanNameIsWalkedToTheBottom)
{
    // 30 levels of 200-character names: the paths below the 20th level are
    // longer than the 4096 bytes a path may have. Files after the subdirectory
    // at the top and half-way down show that the walk climbs back to them.
    CScratchDir dir;
    const std::string name(200, 'n');
    constexpr int kLevels = 30;
    WriteBroken(dir, {"a.aws", "z.aws"});
    std::string path = dir.Root();
    std::string midPath, bottomPath;
    {
        CDirFd at(::open(dir.Root().c_str(), O_RDONLY | O_DIRECTORY));
        for (int i = 0; i < kLevels; ++i) {
            at.Enter(name, true);
            path += "/" + name;
            if (i == kLevels / 2) {
                at.Write("zz.aws", BrokenTape());
                midPath = path + "/zz.aws";
            }
        }
        at.Write("lost.aws", BrokenTape());
        bottomPath = path + "/lost.aws";
    }
    ASSERT_GT(bottomPath.size(), 4096u);

    const CFixerResult r = RunFixer({"/s", "*"}, dir.Root());
    EXPECT_EQ(r.out, "!! " + dir.Path("a.aws") + "\n!! " + bottomPath + "\n!! " + midPath + "\n!! " +
                         dir.Path("z.aws") + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 4);

    CDirFd at(::open(dir.Root().c_str(), O_RDONLY | O_DIRECTORY));
    EXPECT_EQ(at.Read("a.aws"), IntactTape());
    EXPECT_EQ(at.Read("z.aws"), IntactTape());
    for (int i = 0; i < kLevels; ++i) {
        at.Enter(name, false);
        if (i == kLevels / 2) {
            EXPECT_EQ(at.Read("zz.aws"), IntactTape());
        }
    }
    EXPECT_EQ(at.Read("lost.aws"), IntactTape());
}

}  // namespace
}  // namespace fixertest
