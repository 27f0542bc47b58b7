// An image larger than 4 GiB whose chain breaks beyond 4 GiB: offsets are
// 64-bit all the way to the cut. The image is sparse, so it costs little disk.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/builder/TapeBuilder.h"
#include "tests/fixer/FixerProcess.h"
#include "tests/fixer/ScratchDir.h"

namespace fixertest {
namespace {

// Gives -1 when the file cannot be stat'ed.
std::int64_t SizeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// Reads up to count bytes: fewer at the end of the file, none when open or pread fails.
Bytes ReadAt(const std::string& path, std::int64_t offset, std::size_t count)
{
    Bytes bytes(count);
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t got = fd < 0 ? -1 : ::pread(fd, bytes.data(), count, offset);
    if (fd >= 0)
        ::close(fd);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

TEST(FixerLargeImage, BreakBeyondFourGigabytesIsCutExactly)
{
    constexpr std::int64_t kFourGiB = std::int64_t{1} << 32;
    CScratchDir dir;
    const std::string path = dir.Path("big.aws");
    std::int64_t goodSize = 0;
    {
        tapebuild::TapeWriter out(path, tapebuild::Format::Aws);
        // Blocks of holes keep the file sparse; the loop stops after the first block that takes
        // the size past 4 GiB, so the tape mark and the last block lie beyond it.
        while (static_cast<std::int64_t>(out.BytesWritten()) <= kFourGiB)
            out.WriteHoleBlock(65535);
        out.WriteTapeMark();
        const std::vector<std::uint8_t> last(80, 0xC1);
        out.WriteBlock(last);
        out.Finish();
        goodSize = static_cast<std::int64_t>(out.BytesWritten());
    }
    ASSERT_GT(goodSize, kFourGiB);
    ASSERT_EQ(SizeOf(path), goodSize);
    // The last 86 bytes of the good image, compared again after the repair.
    const Bytes tail = ReadAt(path, goodSize - 86, 86);

    // An invalid header, then what looks like more good chunks.
    const Bytes damage = {0x50, 0x00, 0x50, 0x00, 0xA4, 0x00, 0x00, 0x00, 0x50, 0x00, 0x40, 0x00};
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Written at goodSize, just past the good image's end.
        ASSERT_EQ(::pwrite(fd, damage.data(), damage.size(), goodSize), static_cast<ssize_t>(damage.size()));
        ::close(fd);
    }
    const std::int64_t brokenSize = goodSize + static_cast<std::int64_t>(damage.size());

    const CFixerResult ro = RunFixer({"/r", "big.aws"}, dir.Root());
    EXPECT_EQ(ro.exitCode, 1);
    EXPECT_EQ(ro.out, "/r " + path + "\n");
    EXPECT_EQ(ro.err, "");
    // With /r the break is reported, but the file keeps its damaged size.
    EXPECT_EQ(SizeOf(path), brokenSize);

    const CFixerResult rw = RunFixer({"big.aws"}, dir.Root());
    EXPECT_EQ(rw.exitCode, 1);
    EXPECT_EQ(rw.out, "!! " + path + "\n");
    EXPECT_EQ(rw.err, "");
    EXPECT_EQ(SizeOf(path), goodSize);
    // Asking for 100 bytes where only 86 remain checks both that the tail is unchanged and that
    // nothing follows goodSize.
    EXPECT_EQ(ReadAt(path, goodSize - 86, 100), tail);

    // A rerun finds the repaired image intact.
    const CFixerResult again = RunFixer({"/v", "big.aws"}, dir.Root());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, "OK " + path + "\n");
}

}  // namespace
}  // namespace fixertest
