// The chunk chain each format gets: kinds, lengths, previous lengths and
// compression flags, read back with the programs' own header classes.

#include <gtest/gtest.h>

#include "tests/builder/ParsedChunks.h"
#include "tests/builder/TapeBuilder.h"

using namespace tapebuild;

namespace {

// The header flags every non-tapemark chunk of the format is expected to carry.
struct FormatCase {
    Format format;
    bool zlib;
    bool bzip2;
    bool het;
    bool compressed;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << FormatName(c.format); }

class ChainTest : public ::testing::TestWithParam<FormatCase> {};

// Hyphens are removed because gtest parameter names may contain only letters, digits and
// underscores.
std::string TestName(Format format)
{
    std::string name(FormatName(format));
    std::erase(name, '-');
    return name;
}

// Labels, small blocks, a block too big for one chunk and tapemarks.
TapePlan MixedTape(Format format)
{
    TapePlan plan(format);
    plan.Vol1("VOL001").Hdr("PAYROLL.MASTER").TapeMark();
    // FakeTape gets 65535, the largest block it accepts in its single chunk per block. The other
    // formats get 140000, which cannot fit a 16-bit chunk length and so has to be split.
    plan.Blocks(3, 800, Fill::Text).Block(IsFakeTape(format) ? 65535 : 140000, Fill::Random).TapeMark();
    plan.Eof("PAYROLL.MASTER").TapeMark().TapeMark();
    return plan;
}

// Every parsed header must match the builder's layout in offset, kind and length, and its PrevLen
// must equal the CurLen of the chunk before it, starting from 0. Tapemarks are left out of the
// flag checks.
TEST_P(ChainTest, HeadersChainAndClassifyAsBuilt)
{
    const FormatCase& c = GetParam();
    const Image image = Build(MixedTape(c.format));
    const auto parsed = ParseChunks(image.bytes, IsFakeTape(c.format));

    ASSERT_EQ(parsed.size(), image.chunks.size());
    std::uint16_t previous = 0;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        SCOPED_TRACE("chunk " + std::to_string(i));
        const CChunkHdr& header = *parsed[i].header;
        const ChunkLayout& layout = image.chunks[i];
        EXPECT_EQ(parsed[i].offset, layout.offset);
        EXPECT_EQ(header.ChunkKind(), layout.kind);
        EXPECT_EQ(header.CurLen(), layout.dataLength);
        EXPECT_EQ(header.PrevLen(), previous);
        previous = header.CurLen();
        if (layout.kind != ckTapeMark) {
            EXPECT_EQ(header.IsCompressed(), c.compressed);
            EXPECT_EQ(header.IsHetCompressed(), c.het);
            EXPECT_EQ(header.IsZlib(), c.zlib);
            EXPECT_EQ(header.IsBzip2(), c.bzip2);
        }
    }
    // The last chunk ends right after its header, so the image ends in a data-less tapemark with
    // no trailing bytes.
    EXPECT_EQ(parsed.back().offset + image.chunks.back().headerSize, image.bytes.size());

    // 5 labels, 4 data blocks, 4 tapemarks.
    EXPECT_EQ(image.blocks.size(), 9u);
    // Each comparison adds 1 for a tapemark and 0 otherwise.
    int tapemarks = 0;
    for (const auto& chunk : image.chunks)
        tapemarks += chunk.kind == ckTapeMark;
    EXPECT_EQ(tapemarks, 4);
}

INSTANTIATE_TEST_SUITE_P(Formats, ChainTest,
                         ::testing::Values(FormatCase{Format::Aws, false, false, false, false},
                                           FormatCase{Format::HetZlib, true, false, true, true},
                                           FormatCase{Format::HetBzip2, false, true, true, true},
                                           FormatCase{Format::BtZlib, true, false, false, true},
                                           FormatCase{Format::BtHw, false, false, false, true},
                                           FormatCase{Format::Fkt, false, false, false, false}),
                         [](const auto& info) { return TestName(info.param.format); });

// lengths and kinds describe the chunks of the split block only, in order.
struct SplitCase {
    std::size_t blockSize;
    std::size_t maxChunk;
    std::vector<std::uint32_t> lengths;
    std::vector<int> kinds;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.blockSize << " bytes in chunks of " << c.maxChunk; }

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, BlockIsSplitIntoBeginMiddleEnd)
{
    const SplitCase& c = GetParam();
    TapePlan plan(Format::Aws);
    // The leading 80-byte block makes the split block's first PrevLen 80 instead of 0, so the
    // chain across the block boundary is checked too.
    plan.Block(80).Block(c.blockSize, Fill::Pattern, {.maxChunk = c.maxChunk}).TapeMark();
    const Image image = Build(plan);
    const auto parsed = ParseChunks(image.bytes, false);

    // The +2 covers the leading block's chunk and the closing tapemark.
    ASSERT_EQ(parsed.size(), c.lengths.size() + 2);
    ASSERT_EQ(image.blocks[1].chunkCount, static_cast<int>(c.lengths.size()));
    std::uint16_t previous = 80;
    std::vector<std::uint8_t> joined;
    for (std::size_t i = 0; i < c.lengths.size(); ++i) {
        const ParsedChunk& chunk = parsed[i + 1];
        EXPECT_EQ(chunk.header->CurLen(), c.lengths[i]);
        EXPECT_EQ(chunk.header->PrevLen(), previous);
        EXPECT_EQ(chunk.header->ChunkKind(), c.kinds[i]);
        previous = chunk.header->CurLen();
        // The offset + 6 skips a 6-byte header before the chunk data.
        const auto* data = image.bytes.data() + chunk.offset + 6;
        joined.insert(joined.end(), data, data + chunk.header->CurLen());
    }
    // The tapemark's PrevLen continues the chain from the block's last piece.
    EXPECT_EQ(parsed.back().header->PrevLen(), c.lengths.back());
    EXPECT_EQ(joined, image.blocks[1].data);
    // The pattern is recomputed for block index 1 on its own, so both the joined pieces and the
    // builder's record are checked against the generator. The charset does not affect
    // Fill::Pattern.
    EXPECT_EQ(joined, BlockData({c.blockSize, Fill::Pattern, {}, {}}, 1, Charset::Ebcdic));
}

// Examples: 65535 bytes fit one whole-block chunk, 65536 become 65535 + 1, 131170 become 65535 +
// 65535 + 100, and even 3 bytes with a 1-byte limit produce begin, middle and end.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SplitTest,
    ::testing::Values(SplitCase{65535, 65535, {65535}, {ckWholeBlock}},
                      SplitCase{65536, 65535, {65535, 1}, {ckBlockBegin, ckBlockEnd}},
                      SplitCase{131170, 65535, {65535, 65535, 100}, {ckBlockBegin, ckBlockMiddle, ckBlockEnd}},
                      SplitCase{2500, 1000, {1000, 1000, 500}, {ckBlockBegin, ckBlockMiddle, ckBlockEnd}},
                      SplitCase{3, 1, {1, 1, 1}, {ckBlockBegin, ckBlockMiddle, ckBlockEnd}}));

TEST(ChainTest, PlanMaxChunkAppliesToEveryBlockAndPerBlockSettingWins)
{
    TapePlan plan(Format::Aws);
    // The plan-wide limit of 100 splits 250 bytes into 100 + 100 + 50 (3 chunks). The block's own
    // 200 gives 200 + 50 (2 chunks).
    plan.MaxChunk(100).Block(250).Block(250, Fill::Pattern, {.maxChunk = 200});
    const Image image = Build(plan);
    ASSERT_EQ(image.blocks.size(), 2u);
    EXPECT_EQ(image.blocks[0].chunkCount, 3);
    EXPECT_EQ(image.blocks[1].chunkCount, 2);
}

TEST(ChainTest, FakeTapeKeepsOneBlockPerChunkAndTapemarkRepeatsPreviousLength)
{
    TapePlan plan(Format::Fkt);
    // FakeTape ignores MaxChunk, and its 12-character header holds previous length, current length
    // and their XOR as four hex digits each: 0000 0050 0050 for the block, then 0050 0000 0050 for
    // the tapemark.
    plan.MaxChunk(100).Block(0x50).TapeMark();
    const Image image = Build(plan);
    ASSERT_EQ(image.chunks.size(), 2u);
    EXPECT_EQ(std::string(image.bytes.begin(), image.bytes.begin() + 12), "000000500050");
    EXPECT_EQ(std::string(image.bytes.begin() + 12 + 0x50, image.bytes.end()), "005000000050");
}

TEST(ChainTest, SpareFlagIsSetOnEveryChunkOfTheBlock)
{
    TapePlan plan(Format::Aws);
    // Byte 4 of each of the three headers must hold the expected flags, and ChunkKind must still
    // classify every chunk with the spare flag set.
    plan.Block(300, Fill::Zeros, {.maxChunk = 100, .spareFlag = true});
    const Image image = Build(plan);
    ASSERT_EQ(image.chunks.size(), 3u);
    const std::uint8_t expected[] = {0x90, 0x10, 0x30};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(image.bytes[image.chunks[i].offset + 4], expected[i]);
        EXPECT_EQ(CAWSChunkHdr(image.bytes.data() + image.chunks[i].offset).ChunkKind(), image.chunks[i].kind);
    }
}

TEST(ChainTest, OddPreviousLengthsAreOneMoreThanTheChunkBeforeAndStillValid)
{
    // The same check runs for an uncompressed, a compressed and a FakeTape format. FakeTape uses a
    // smaller block because it keeps each block in one chunk.
    for (const Format format : {Format::Aws, Format::HetZlib, Format::Fkt}) {
        SCOPED_TRACE(FormatName(format));
        TapePlan plan(format);
        plan.Block(70).Block(IsFakeTape(format) ? 300 : 3000, Fill::Zeros, {.maxChunk = 1000, .oddPrevLen = true})
            .TapeMark();
        const Image image = Build(plan);
        const auto parsed = ParseChunks(image.bytes, IsFakeTape(format));
        ASSERT_EQ(parsed.size(), image.chunks.size());
        ASSERT_GE(parsed.size(), 3u);
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            SCOPED_TRACE("chunk " + std::to_string(i));
            const CChunkHdr& header = *parsed[i].header;
            EXPECT_TRUE(header.IsValid());
            EXPECT_EQ(header.ChunkKind(), image.chunks[i].kind);
            const std::uint16_t chained = i == 0 ? 0 : parsed[i - 1].header->CurLen();
            // The first block and the tapemark keep the chain; the odd block does not.
            const bool odd = i != 0 && i + 1 != parsed.size();
            EXPECT_EQ(header.PrevLen(), chained + (odd ? 1 : 0));
        }
    }
}

TEST(ChainTest, DescriptionsTheFormatCannotHoldAreRefused)
{
    // The Build calls throw when the image is built, while the MaxChunk calls throw as soon as the
    // limit is set, which must be between 1 and 65535.
    EXPECT_THROW((void)Build(TapePlan(Format::Fkt).Block(65536)), std::invalid_argument);
    EXPECT_THROW((void)Build(TapePlan(Format::Fkt).Block(10, Fill::Zeros, {.compression = Compression::HetZlib})),
                 std::invalid_argument);
    EXPECT_THROW((void)Build(TapePlan(Format::Aws).BytesBlock({})), std::invalid_argument);
    EXPECT_THROW(TapePlan(Format::Aws).MaxChunk(0), std::invalid_argument);
    EXPECT_THROW(TapePlan(Format::Aws).MaxChunk(65536), std::invalid_argument);
}

}  // namespace
