/*
 * Checks that the document opens an AWS image larger than 4 GiB and keeps its offsets and byte
 * counts in 64 bits, past where 32 bits would wrap. It also checks how the document handles the
 * maximum block size setting: a size that cannot be allocated is replaced by the default, and a
 * size that can be allocated is kept as given.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>

#include "tape/doc/OrdavisDoc.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/DocFixture.h"

using namespace tapebuild;
using docfix::DocTest;

// A sparse image past 4 GiB: 65,540 hole blocks of 65,535 bytes, then a
// labeled-looking text block whose header and data lie beyond 2^32.
TEST_F(DocTest, ImagesLargerThanFourGiB)
{
    const std::string path = dir.Path("big.aws");
    const int holes = 65540;
    {
        TapeWriter out(path, Format::Aws);
        for (int i = 0; i < holes; ++i)
            out.WriteHoleBlock(65535);
        out.WriteTapeMark();
        const std::string text = "HDR1BEYOND.FOUR.GIB";
        std::vector<std::uint8_t> record(text.begin(), text.end());
        record.resize(80, ' ');
        out.WriteBlock(record);
        out.Finish();
    }
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_EQ(Doc().GetChunkCount(), holes + 2);
    // Each hole block is a 6-byte header plus 65,535 data bytes, and the tapemark adds one more
    // header: 65540 × 65541 + 6 = 4,295,557,146, above 2^32 = 4,294,967,296.
    const std::int64_t last = static_cast<std::int64_t>(holes) * (6 + 65535) + 6;
    EXPECT_GT(last, std::int64_t{1} << 32);
    EXPECT_EQ(Doc().GetChunk(holes + 1)->m_nOffset, last);
    // File numbers count from 0, so the block after the tapemark is in file 1.
    EXPECT_EQ(Doc().GetChunk(holes + 1)->m_nFile, 1);
    EXPECT_EQ(Doc().GetChunk(holes + 2)->m_nOffset, last + 6 + 80);
    ASSERT_EQ(Doc().GetFileCount(), 2);
    EXPECT_EQ(Doc().GetFileStats(0)->m_nDataBytes, std::int64_t{holes} * 65535);
    // Total bytes count every header in file 0, the tapemark's included, while data bytes count
    // only the holes' data.
    EXPECT_EQ(Doc().GetFileStats(0)->m_nTotalBytes, std::int64_t{holes} * 65541 + 6);

    const std::uint8_t *raw, *data;
    std::uint32_t rawLen, dataLen;
    ASSERT_TRUE(Doc().GetBlockData(holes + 1, raw, rawLen, data, dataLen));
    ASSERT_EQ(dataLen, 80u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 19), "HDR1BEYOND.FOUR.GIB");
    // The last hole block also reads whole, at its full 65,535 bytes.
    ASSERT_TRUE(Doc().GetBlockData(holes - 1, raw, rawLen, data, dataLen));
    EXPECT_EQ(dataLen, 65535u);
}

// A block buffer size that cannot be had falls back to the default. Run in a
// child process whose address space is limited, so the refusal is certain.
TEST(MaxBlockSize, UnallocatableSizeFallsBackToTheDefault)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
    // The child process limits its address space to 2 GiB, so a buffer of 0xF0000000 bytes cannot
    // be had; the third argument is a regex matched against the child's stderr.
    EXPECT_EXIT(
        {
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = std::size_t{1} << 31;  // 2 GiB
            setrlimit(RLIMIT_AS, &limit);
            docfix::RecordingSink sink;
            COrdavisDoc doc(COrdavisSettings{0xF0000000u, 20924, 0}, sink, nullptr);
            std::exit(doc.GetMaxBlockSize() == COrdavisSettings::kDefaultMaxBlockSize ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "dwMaxBlockSize 4026531840 cannot be allocated; using the default of 2097152");
}

TEST(MaxBlockSize, SmallValuesAreKept)
{
    docfix::RecordingSink sink;
    // Sizes that can be allocated are kept exactly, zero included and 4,194,304, twice the
    // default.
    for (std::uint32_t size : {0u, 1u, 80u, 65534u, 65535u, 4194304u}) {
        COrdavisDoc doc(COrdavisSettings{size, 20924, 0}, sink, nullptr);
        EXPECT_EQ(doc.GetMaxBlockSize(), size);
    }
}
