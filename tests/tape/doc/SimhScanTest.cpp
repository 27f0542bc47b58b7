// The document on SIMH images: a record becomes one block of index entries
// of at most 65,535 bytes, each record's data reads back whole, markers are
// passed over, end of medium ends the tape, and a broken or cut tail is
// handled as on the other formats.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tape/format/SIMH.h"
#include "tests/builder/BlockContent.h"
#include "tests/tape/doc/DocFixture.h"

namespace {

using tapebuild::Build;
using tapebuild::Fill;
using tapebuild::Format;
using tapebuild::Image;
using tapebuild::TapePlan;

class SimhScanTest : public docfix::DocTest {
protected:
    // The data of the block that begins at chunk, as the document reads it.
    std::vector<std::uint8_t> BlockData(std::int32_t chunk, bool* ok = nullptr)
    {
        const std::uint8_t* raw = nullptr;
        const std::uint8_t* data = nullptr;
        std::uint32_t rawLen = 0;
        std::uint32_t dataLen = 0;
        const bool read = Doc().GetBlockData(chunk, raw, rawLen, data, dataLen);
        if (ok != nullptr)
            *ok = read;
        return std::vector<std::uint8_t>(data, data + dataLen);
    }
};

TEST_F(SimhScanTest, RecordsOfEverySizeReadBackWhole)
{
    TapePlan plan(Format::Simh);
    plan.Block(1, Fill::Random).Block(81, Fill::Text).Block(65535, Fill::Random).Block(65536, Fill::Random);
    plan.Block(2097152, Fill::Pattern).TapeMark().Block(70001, Fill::Random).TapeMark();
    const Image image = Build(plan);
    ASSERT_TRUE(Open(image, "records.bin"));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(&Doc().GetTapeFormat(), &kSimhTapeFormat);
    EXPECT_FALSE(Doc().IsFakeTape());
    // Entries: 1 + 1 + 1 + 2 + 33 (2,097,152 = 32 x 65,535 + 32) + mark + 2 + mark.
    ASSERT_EQ(Doc().GetChunkCount(), 1 + 1 + 1 + 2 + 33 + 1 + 2 + 1);
    const std::int32_t firsts[] = {0, 1, 2, 3, 5, 39};
    for (std::size_t b = 0; b < image.blocks.size(); ++b) {
        SCOPED_TRACE(b);
        bool ok = false;
        const std::vector<std::uint8_t> data = BlockData(firsts[b], &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(data, image.blocks[b].data);
    }
    EXPECT_EQ(Doc().GetChunk(38)->ChunkKind(), ckTapeMark);
    EXPECT_EQ(Doc().GetChunk(38)->m_nOffset, static_cast<std::int64_t>(image.chunks[5].offset));
    EXPECT_EQ(Doc().GetChunk(39)->m_nOffset, static_cast<std::int64_t>(image.chunks[6].offset));
    EXPECT_EQ(Doc().GetChunk(40)->m_nOffset, static_cast<std::int64_t>(image.chunks[6].DataOffset() + 65535));
    EXPECT_EQ(Doc().GetChunk(40)->EndOffset(), static_cast<std::int64_t>(image.chunks[6].EndOffset()));
    // Statistics of the first file: every byte of the file up to its tapemark.
    const std::optional<CFileStats> first = Doc().GetFileStats(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->m_nDataBytes, 1 + 81 + 65535 + 65536 + 2097152);
    EXPECT_EQ(first->m_nTotalBytes, static_cast<std::int64_t>(image.chunks[5].EndOffset()));
    EXPECT_EQ(Doc().GetFileCount(), 2);
}

TEST_F(SimhScanTest, MarkersArePassedOverAndEndOfMediumEndsTheTape)
{
    TapePlan plan(Format::Simh);
    plan.Marker(0xFFFFFFFE).Block(80, Fill::Text).Marker(0xFFFEFFFF).Marker(0xE0000001).Block(10, Fill::Zeros, {.recordClass = 3});
    plan.Block(11, Fill::Random, {.recordClass = 8}).TapeMark().EndOfMedium();
    Image image = Build(plan);
    image.AppendBytes({0xDE, 0xAD});  // after the end of medium: no part of the tape
    ASSERT_TRUE(Open(image, "marked"));
    EXPECT_TRUE(sink.messages.empty());
    // The private record (class 3) makes no entry; the bad one (class 8) does.
    ASSERT_EQ(Doc().GetChunkCount(), 3);
    EXPECT_EQ(Doc().GetChunk(0)->m_nOffset, 4);
    EXPECT_EQ(Doc().GetChunk(1)->m_nOffset, static_cast<std::int64_t>(image.chunks[2].offset));
    const auto* bad = dynamic_cast<const CSimhChunkHdr*>(Doc().GetChunk(1)->m_pHdr.get());
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(bad->IsBadRecord());
    EXPECT_EQ(BlockData(1), image.blocks[2].data);
    EXPECT_EQ(Doc().GetChunk(2)->ChunkKind(), ckTapeMark);
}

TEST_F(SimhScanTest, ABrokenChainOfLengthsKeepsTheRecordsBefore)
{
    TapePlan plan(Format::Simh);
    plan.Block(80).Block(100).Block(120);
    Image image = Build(plan);
    // The trailing length of the last record differs from its leading one.
    image.bytes[image.chunks[2].EndOffset() - 4] ^= 0x01;
    ASSERT_TRUE(Open(image, "broken"));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, WarningText());
    EXPECT_EQ(Doc().GetChunkCount(), 2);
    EXPECT_TRUE(Doc().HasErrors());
}

TEST_F(SimhScanTest, ACopyThatStoppedInsideARecordKeepsWhatIsThere)
{
    TapePlan plan(Format::Simh);
    plan.Block(80).Block(70000, Fill::Random);
    Image image = Build(plan);
    image.CutInsideData(1, 50000);
    ASSERT_TRUE(Open(image, "cut"));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(Doc().GetChunkCount(), 3);
    EXPECT_EQ(Doc().CutBlockChunk(), 1);
    EXPECT_EQ(Doc().CutBlockBytes(), 50000);
    const std::optional<CFileStats> stats = Doc().GetFileStats(0);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->m_nTotalBytes, static_cast<std::int64_t>(image.bytes.size()));
    EXPECT_EQ(stats->m_nDataBytes, 80 + 50000);
}

TEST_F(SimhScanTest, AHalfWrittenLengthWordIsDropped)
{
    TapePlan plan(Format::Simh);
    plan.Block(80).TapeMark();
    Image image = Build(plan);
    image.AppendBytes({0x50, 0x00});
    ASSERT_TRUE(Open(image, "half"));
    EXPECT_EQ(Doc().GetChunkCount(), 2);
    EXPECT_TRUE(Doc().HasErrors());
}

}  // namespace
