// The temporary-name rule: a cancelled or failing extraction leaves neither a
// half file nor a changed target; a finished one replaces the target whole.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ErrorCodes.h"
#include "platform/OutputFile.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/Recorders.h"
#include "tests/tape/extract/ExtractFixture.h"
#include "utility/ErrorText.h"

using namespace tapebuild;
using namespace extractfix;

namespace {

class OutputRuleTest : public ExtractTest {
protected:
    void SetUp() override
    {
        // Enough blocks for the extraction to poll Cancel several times.
        OpenTape(Build(TapePlan().Ascii().Blocks(2000, 4096, Fill::Pattern).TapeMark()));
        dir.Write("out", ToBytes("the earlier version"));
    }
    void ExpectOnlyTheEarlierVersion()
    {
        EXPECT_EQ(ReadFileText(OutPath()), "the earlier version");
        EXPECT_EQ(DirectoryEntries(dir.Path("")), (std::vector<std::string>{"out", "tape.aws"}));
    }
};

TEST_F(OutputRuleTest, CancelLeavesNoHalfFile)
{
    docfix::RecordingProgressFactory factory;
    factory.log.cancelAtPoll = 2;
    const std::unique_ptr<CProgressJob> progress = factory.Open("Extracting");
    result = ExtractToFile(Doc(), *files.ByNumber(1), {}, OutPath(), progress.get());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(factory.log.polls, 2);
    EXPECT_EQ(result.error, "The I/O operation has been aborted because of either a thread exit or an application "
                            "request.");
    ExpectOnlyTheEarlierVersion();
}

TEST_F(OutputRuleTest, FailingWriteLeavesNoHalfFile)
{
    // A file size limit makes writes fail past 1 MiB as a full disk would; it
    // is set in a child so that the test process keeps its own limits.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        const CExtractResult r = ExtractToFile(Doc(), *files.ByNumber(1), {}, OutPath(), nullptr);
        const bool named = r.error.rfind("cannot write " + OutPath() + ": ", 0) == 0;
        _exit(!r.ok && !r.cancelled && named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectOnlyTheEarlierVersion();
}

TEST_F(OutputRuleTest, FinishedExtractionReplacesTheTarget)
{
    const std::string data = Extract(1, {});
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(data.size(), 2000u * 4096u);
    EXPECT_EQ(result.bytesWritten, data.size());
    EXPECT_EQ(DirectoryEntries(dir.Path("")), (std::vector<std::string>{"out", "tape.aws"}));
    // A new file's usual permissions, not the temporary file's private ones.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(OutPath()).permissions()), 0666u & ~mask);
}

TEST(OutputFileTest, TemporaryFileLiesBesideTheTargetUntilCommitted)
{
    docfix::TempDir dir;
    const std::string target = dir.Path("data.txt");
    platform::OutputFile out;
    ASSERT_TRUE(out.CreateReplacing(target));
    EXPECT_EQ(std::filesystem::path(out.TemporaryPath()).parent_path(), std::filesystem::path(target).parent_path());
    EXPECT_EQ(std::filesystem::path(out.TemporaryPath()).filename().string().rfind(".data.txt.", 0), 0u);
    ASSERT_TRUE(out.Write("abc", 3));
    EXPECT_FALSE(std::filesystem::exists(target));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadFileText(target), "abc");
    EXPECT_EQ(DirectoryEntries(dir.Path("")), std::vector<std::string>{"data.txt"});

    platform::OutputFile missing;
    EXPECT_FALSE(missing.CreateReplacing(dir.Path("no/such/dir/x")));
}

// Names of every length the system takes, the longest too: the temporary
// name is shortened to fit wherever the final one does.
TEST(OutputFileTest, EveryNameTheSystemTakesCanBeWritten)
{
    docfix::TempDir dir;
    for (const std::size_t length : {1, 200, 247, 248, 250, 255}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        platform::OutputFile out;
        ASSERT_TRUE(out.Create(dir.Path(name), platform::OutputFile::EExisting::Refuse))
            << platform::GetLastError();
        EXPECT_LE(std::filesystem::path(out.TemporaryPath()).filename().string().size(), 255u);
        ASSERT_TRUE(out.Write("x", 1));
        ASSERT_TRUE(out.Commit());
        EXPECT_EQ(ReadFileText(dir.Path(name)), "x");
        std::filesystem::remove(dir.Path(name));
    }
    EXPECT_TRUE(DirectoryEntries(dir.Path("")).empty());
}

// Refuse leaves a file alone, also one that appears while the output is
// being written; Replace replaces it.
TEST(OutputFileTest, RefuseNeverReplacesAFile)
{
    docfix::TempDir dir;
    const std::string target = dir.Path("t");
    std::ofstream(target) << "theirs";
    platform::OutputFile out;
    EXPECT_FALSE(out.Create(target, platform::OutputFile::EExisting::Refuse));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorFileExists);

    std::filesystem::remove(target);
    ASSERT_TRUE(out.Create(target, platform::OutputFile::EExisting::Refuse));
    ASSERT_TRUE(out.Write("ours", 4));
    std::ofstream(target) << "theirs";  // another program was quicker
    EXPECT_FALSE(out.Commit());
    EXPECT_EQ(platform::GetLastError(), platform::kErrorFileExists);
    EXPECT_EQ(ReadFileText(target), "theirs");

    ASSERT_TRUE(out.Create(target, platform::OutputFile::EExisting::Replace));
    ASSERT_TRUE(out.Write("ours", 4));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadFileText(target), "ours");
    EXPECT_EQ(DirectoryEntries(dir.Path("")), std::vector<std::string>{"t"});

    // A folder is no output, in the system's words.
    EXPECT_FALSE(out.Create(dir.Path(""), platform::OutputFile::EExisting::Replace));
    EXPECT_EQ(FormatLastError(platform::GetLastError()), "Is a directory");
}

TEST(OutputFileTest, PiecesGoOutInOrderBeyondWhatOneCallTakes)
{
    // More pieces than one vectored write takes (IOV_MAX), empty ones among
    // them, first and last.
    docfix::TempDir dir;
    std::vector<std::string> texts;
    std::string expected;
    for (int i = 0; i < 2500; ++i) {
        texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ",");
        expected += texts.back();
    }
    std::vector<iovec> pieces;
    for (std::string& text : texts)
        pieces.push_back({text.data(), text.size()});
    platform::OutputFile out;
    ASSERT_TRUE(out.CreateReplacing(dir.Path("pieces")));
    ASSERT_TRUE(out.WritePieces(pieces.data(), pieces.size()));
    ASSERT_TRUE(out.WritePieces(pieces.data(), 0));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadFileText(dir.Path("pieces")), expected);
}

}  // namespace
