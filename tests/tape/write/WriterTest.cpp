// The streaming writer produces the same bytes as Build() and leaves zero
// blocks as holes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/builder/ParsedChunks.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/common/TempDir.h"

using namespace tapebuild;

namespace {

// Reads the whole file as raw bytes; a missing file gives an empty vector because the stream
// iterator is at its end at once.
std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each TEST_P below runs once for each Format listed in the instantiation that follows.
class WriterFormatTest : public ::testing::TestWithParam<Format> {};

TEST_P(WriterFormatTest, StreamedImageEqualsBuiltImage)
{
    const Format format = GetParam();
    TapePlan plan(format);
    plan.Vol1("VOL001").Hdr("PAYROLL.MASTER").TapeMark().Blocks(20, 800, Fill::Text);
    // Formats for which IsFakeTape holds get a 60000-byte random block and the rest get 140000; a
    // zero block follows, so one file mixes text, random and zero data.
    plan.Block(IsFakeTape(format) ? 60000 : 140000, Fill::Random).Block(3000, Fill::Zeros).TapeMark();
    plan.Eof("PAYROLL.MASTER").TapeMark().TapeMark();

    TempDir dir;
    const std::string path = dir.Path("streamed");
    // The size WritePlan returns must equal the built image's length, and the file bytes must
    // equal the image itself.
    const std::uint64_t size = WritePlan(plan, path);
    const Image built = Build(plan);
    EXPECT_EQ(size, built.bytes.size());
    EXPECT_EQ(ReadFile(path), built.bytes);
}

// The writer compresses a run of equal blocks once; what it stores must not
// change for that, also where the run breaks and comes back.
TEST_P(WriterFormatTest, RunsOfEqualBlocksAreStoredAsBuilt)
{
    const Format format = GetParam();
    TapePlan plan(format);
    // Zeros, then a pattern, then zeros again, so a run of equal blocks starts, breaks and
    // resumes; after the tape mark the block size drops to 2000 and then returns to 3000 with
    // compression off.
    plan.Blocks(3, 3000, Fill::Zeros).Blocks(3, 3000, Fill::Pattern).Blocks(2, 3000, Fill::Zeros).TapeMark();
    plan.Blocks(2, 2000, Fill::Zeros).Blocks(2, 3000, Fill::Zeros, {.compression = Compression::None});

    TempDir dir;
    const std::string path = dir.Path("streamed");
    (void)WritePlan(plan, path);
    EXPECT_EQ(ReadFile(path), Build(plan).bytes);
}

INSTANTIATE_TEST_SUITE_P(Formats, WriterFormatTest,
                         ::testing::Values(Format::Aws, Format::HetZlib, Format::HetBzip2, Format::BtZlib,
                                           Format::BtHw, Format::Fkt));

// Whether this file system keeps holes at all (tmpfs, ext4, xfs do).
bool SupportsHoles(const std::string& path)
{
    // Probe: an 8 MiB file made by ftruncate alone (8 << 20 = 8388608 bytes) counts as sparse if
    // under 4 MiB (4194304 bytes) of 512-byte blocks are allocated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, 8 << 20) == 0;
    struct stat st {};
    const bool sparse = ok && ::fstat(fd, &st) == 0 && st.st_blocks * 512 < (4 << 20);
    ::close(fd);
    ::unlink(path.c_str());
    // Any failure of open, ftruncate or fstat gives false, so the caller skips the check rather
    // than failing.
    return sparse;
}

TEST(WriterTest, HoleBlocksAreZerosOnDiskWithoutBeingWritten)
{
    TempDir dir;
    const std::string path = dir.Path("sparse.aws");
    {
        TapeWriter writer(path, Format::Aws);
        writer.WriteBlock(std::vector<std::uint8_t>(80, 0xC1));
        for (int i = 0; i < 200; ++i)
            writer.WriteHoleBlock(65535);
        writer.WriteTapeMark();
        writer.WriteHoleBlock(70000);  // ends in a hole: the size must still count it
        writer.Finish();
        // 1 data block, 200 holes and 1 tape mark, while the 70000-byte hole takes 2 chunks;
        // BlockCount leaves out the tape mark and counts the last hole once: 1 + 200 + 1 = 202.
        EXPECT_EQ(writer.ChunkCount(), 1u + 200u + 1u + 2u);
        EXPECT_EQ(writer.BlockCount(), 202u);
    }
    TapePlan same(Format::Aws);
    // The same tape as a plan, so Build gives the expected bytes for the streamed file.
    same.BytesBlock(std::vector<std::uint8_t>(80, 0xC1)).Blocks(200, 65535, Fill::Zeros).TapeMark();
    same.Block(70000, Fill::Zeros);
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    EXPECT_EQ(bytes, Build(same).bytes);

    // The content check above runs on every file system; the allocation check runs only where
    // holes survive.
    if (!SupportsHoles(dir.Path("probe")))
        GTEST_SKIP() << "the file system under /tmp keeps no holes";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the 80-byte block and the headers are written, so the allocated bytes must stay under a
    // quarter of the file's length.
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, bytes.size() / 4);
}

TEST(WriterTest, ManySmallBlocksChainCorrectly)
{
    TempDir dir;
    const std::string path = dir.Path("many.aws");
    const std::vector<std::uint8_t> record(80, 0x40);
    {
        TapeWriter writer(path, Format::Aws);
        for (int i = 0; i < 100000; ++i)
            writer.WriteBlock(record);
        writer.WriteTapeMark();
    }  // the destructor finishes the file
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    // Each block takes 80 data bytes plus a 6-byte header (86), and the tape mark is a bare 6-byte
    // header: 100000 * 86 + 6 = 8600006.
    ASSERT_EQ(bytes.size(), 100000u * 86 + 6);
    const auto parsed = ParseChunks(bytes, false);
    ASSERT_EQ(parsed.size(), 100001u);
    // The first chunk has no predecessor, so its previous length is 0; every later chunk, the tape
    // mark included, carries the 80 of the block before it.
    EXPECT_EQ(parsed[0].header->PrevLen(), 0);
    EXPECT_EQ(parsed[99999].header->PrevLen(), 80);
    EXPECT_EQ(parsed.back().header->ChunkKind(), ckTapeMark);
    EXPECT_EQ(parsed.back().header->PrevLen(), 80);
}

TEST(WriterTest, UnwritablePathIsReported)
{
    // The constructor throws std::runtime_error when it cannot create the file, so no writer
    // object is left behind.
    EXPECT_THROW(TapeWriter("/nonexistent-dir/x.aws", Format::Aws), std::runtime_error);
}

}  // namespace
