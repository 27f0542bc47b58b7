// The cut beside a writer that takes no lock: a file written between the walk
// and the cut is left as it is.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "fixer/ProcessTapeFile.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/fixer/ScratchDir.h"

namespace fixertest {
namespace {

// A tape whose last header is cut short, as a copy that stopped there leaves it.
Bytes BrokenTape()
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Blocks(3, 100);
    Bytes bytes = tapebuild::Build(plan).bytes;
    bytes.push_back(0x64);
    bytes.push_back(0x00);
    return bytes;
}

void AppendWithoutLock(const std::string& path, const Bytes& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(ChangedFileTest, AFileWrittenAfterTheWalkIsNotCut)
{
    for (const bool writtenMeanwhile : {false, true}) {
        SCOPED_TRACE(writtenMeanwhile ? "written after the walk" : "unchanged");
        CScratchDir dir;
        const Bytes broken = BrokenTape();
        const std::string path = dir.Root() + "/tape.aws";
        {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, broken.data(), broken.size()), static_cast<ssize_t>(broken.size()));
            ::close(fd);
        }
        CFixerRun run;
        run.currentPath = path;
        ASSERT_TRUE(run.fileHandle.OpenExclusive(path, platform::Access::ReadWrite));
        run.accessMode = platform::Access::ReadWrite;
        run.walkedStamp = run.fileHandle.ChangeStamp();
        // The rest of the header a writer was still writing.
        const Bytes rest = {0x00, 0x00, 0x00, 0xA0};
        if (writtenMeanwhile)
            AppendWithoutLock(path, rest);

        testing::internal::CaptureStderr();
        const bool repaired = RepairTapeFile(run);
        const std::string err = testing::internal::GetCapturedStderr();
        CloseTapeFile(run);

        if (writtenMeanwhile) {
            EXPECT_FALSE(repaired);
            EXPECT_EQ(run.exitStatus, -1);
            EXPECT_NE(err.find("the file changed while it was checked; it was left as it is"), std::string::npos)
                << err;
            EXPECT_EQ(dir.Read("tape.aws"), Concat(broken, rest));
        } else {
            // Nothing walked into the index: the repair leaves a lone tapemark.
            EXPECT_TRUE(repaired);
            EXPECT_EQ(err, "");
            EXPECT_EQ(dir.Read("tape.aws"), (Bytes{0x00, 0x00, 0x00, 0x00, 0x40, 0x00}));
        }
    }
}

}  // namespace
}  // namespace fixertest
