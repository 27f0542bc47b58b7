// Damage operations change exactly what they say and nothing else.

#include <zlib.h>

#include <gtest/gtest.h>

#include "tests/builder/ParsedChunks.h"
#include "tests/builder/TapeBuilder.h"

using namespace tapebuild;

namespace {

// whole block, split block (3 chunks), tapemark, whole block, tapemark
Image SmallTape(Format format = Format::Aws)
{
    TapePlan plan(format);
    plan.Block(80, Fill::Text);
    // FakeTape cannot split a block, so its image has one chunk fewer before the first tapemark:
    // chunk 2 is that tapemark instead of chunk 4.
    if (!IsFakeTape(format))
        plan.Block(250, Fill::Pattern, {.maxChunk = 100});
    else
        plan.Block(250, Fill::Pattern);
    plan.TapeMark().Block(800, Fill::Text).TapeMark();
    return Build(plan);
}

// Bytes that differ between the two images, as offsets.
std::vector<std::size_t> Differences(const Image& a, const Image& b)
{
    // Only the common prefix is compared, so a change in length is not reported here.
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::min(a.bytes.size(), b.bytes.size()); ++i)
        if (a.bytes[i] != b.bytes[i])
            offsets.push_back(i);
    return offsets;
}

TEST(DamageTest, CutsLandInsideTheChosenHeaderOrData)
{
    const Image intact = SmallTape();
    Image image = intact;
    // With the AWS layout, chunks are 0 (80 bytes), 1..3 (the split block, 100 + 100 + 50), 4
    // (tapemark), 5 (800 bytes) and 6 (tapemark). Here 2 bytes of chunk 3's header are kept.
    image.CutInsideHeader(3, 2);
    EXPECT_EQ(image.bytes.size(), intact.chunks[3].offset + 2);
    EXPECT_TRUE(std::equal(image.bytes.begin(), image.bytes.end(), intact.bytes.begin()));

    image = intact;
    // With no count given, the cut in 800-byte chunk 5 leaves 400 data bytes.
    image.CutInsideData(5);
    EXPECT_EQ(image.bytes.size(), intact.chunks[5].DataOffset() + 400);

    image = intact;
    // A cut at data offset 0 keeps chunk 1's full header with no data, so the walk still sees that
    // begin chunk and stops after it.
    image.CutInsideData(1, 0);
    EXPECT_EQ(image.bytes.size(), intact.chunks[1].DataOffset());
    const auto parsed = ParseChunks(image.bytes, false);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed.back().header->ChunkKind(), ckBlockBegin);

    // A header offset of 6 lies past the 6-byte header and 0 would keep none of it. Chunk 4 is a
    // tapemark. Chunk 3 no longer exists because the image now ends inside chunk 1.
    EXPECT_THROW(image.CutInsideHeader(0, 6), std::out_of_range);
    EXPECT_THROW(image.CutInsideHeader(0, 0), std::out_of_range);
    EXPECT_THROW(image.CutInsideData(4), std::out_of_range);  // a tapemark has no data
    EXPECT_THROW(image.CutAt(image.bytes.size() + 1), std::out_of_range);
    EXPECT_THROW(image.CutInsideHeader(3), std::out_of_range);  // already cut off
}

TEST(DamageTest, AppendsGoBehindTheLastChunk)
{
    const Image intact = SmallTape();
    Image image = intact;
    // The appends return the image, so they can be chained and the bytes go in call order.
    image.AppendZeros(6).AppendBytes({1, 2, 3});
    ASSERT_EQ(image.bytes.size(), intact.bytes.size() + 9);
    EXPECT_TRUE(std::equal(intact.bytes.begin(), intact.bytes.end(), image.bytes.begin()));
    const std::vector<std::uint8_t> tail(image.bytes.end() - 9, image.bytes.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 1, 2, 3}));
    // The six zeros read as an invalid header: the walk stops there.
    const auto parsed = ParseChunks(image.bytes, false);
    // The +1 is the invalid header read from the appended zeros at the old end of the image.
    ASSERT_EQ(parsed.size(), intact.chunks.size() + 1);
    EXPECT_EQ(parsed.back().offset, intact.bytes.size());
    EXPECT_FALSE(parsed.back().header->IsValid());
}

struct InvalidateCase {
    Format format;
    int chunk;
};

void PrintTo(const InvalidateCase& c, std::ostream* os) { *os << FormatName(c.format) << " chunk " << c.chunk; }

class InvalidateTest : public ::testing::TestWithParam<InvalidateCase> {};

// Every changed byte must lie inside the chosen header. The walk must stop at that header, and its
// length field must keep the intact value.
TEST_P(InvalidateTest, OnlyTheChosenHeaderBecomesInvalid)
{
    const auto [format, chunk] = GetParam();
    const Image intact = SmallTape(format);
    Image image = intact;
    image.InvalidateHeader(chunk);
    for (std::size_t offset : Differences(intact, image)) {
        EXPECT_GE(offset, intact.chunks[chunk].offset);
        EXPECT_LT(offset, intact.chunks[chunk].DataOffset());
    }
    const auto parsed = ParseChunks(image.bytes, IsFakeTape(format));
    ASSERT_EQ(parsed.size(), static_cast<std::size_t>(chunk) + 1);
    EXPECT_FALSE(parsed.back().header->IsValid());
    EXPECT_EQ(parsed.back().header->CurLen(), intact.chunks[chunk].dataLength);
}

// The cases cover a first chunk, a middle piece, a tapemark, the end piece of a compressed split
// block, and a FakeTape block and tapemark.
INSTANTIATE_TEST_SUITE_P(Chunks, InvalidateTest,
                         ::testing::Values(InvalidateCase{Format::Aws, 0}, InvalidateCase{Format::Aws, 2},
                                           InvalidateCase{Format::Aws, 4}, InvalidateCase{Format::HetZlib, 3},
                                           InvalidateCase{Format::Fkt, 1}, InvalidateCase{Format::Fkt, 2}));

TEST(DamageTest, BreakSplitBlockInvalidatesTheChosenInnerChunk)
{
    const Image intact = SmallTape();
    // For block 1, nth 1 and 2 are its middle and end chunks (chunks 2 and 3), so the walk returns
    // 2 + nth headers, the last one broken.
    for (int nth : {1, 2}) {
        Image image = intact;
        image.BreakSplitBlock(1, nth);
        const auto parsed = ParseChunks(image.bytes, false);
        ASSERT_EQ(parsed.size(), static_cast<std::size_t>(2 + nth));
        EXPECT_EQ(parsed.back().offset, intact.chunks[1 + nth].offset);
        EXPECT_FALSE(parsed.back().header->IsValid());
    }
    Image image = intact;
    // Only nth 1 and 2 are accepted for this three-chunk block, and block 0 is refused because it
    // was never split.
    EXPECT_THROW(image.BreakSplitBlock(1, 0), std::out_of_range);
    EXPECT_THROW(image.BreakSplitBlock(1, 3), std::out_of_range);
    EXPECT_THROW(image.BreakSplitBlock(0), std::out_of_range);  // not split
}

TEST(DamageTest, CorruptedCompressedBlockNoLongerDecompresses)
{
    TapePlan plan(Format::HetZlib);
    // Block 0 is zlib-compressed and block 1 is stored uncompressed, which is why corrupting block
    // 1 is refused below.
    plan.Block(8000, Fill::Text).Block(8000, Fill::Text, {.compression = Compression::None});
    Image image = Build(plan);
    image.CorruptCompressedData(0);

    const ChunkLayout& chunk = image.chunks[0];
    const std::vector<std::uint8_t> stored(image.bytes.begin() + static_cast<std::ptrdiff_t>(chunk.DataOffset()),
                                           image.bytes.begin() + static_cast<std::ptrdiff_t>(chunk.EndOffset()));
    // The corruption keeps the stored length, so the header and chunk chain are unchanged.
    ASSERT_EQ(stored.size(), image.blocks[0].stored.size());
    std::vector<std::uint8_t> out(8000);
    uLongf size = out.size();
    EXPECT_NE(uncompress(out.data(), &size, stored.data(), stored.size()), Z_OK);
    // The header stays valid: only the stream is broken.
    EXPECT_TRUE(CAWSChunkHdr(image.bytes.data()).IsValid());
    EXPECT_THROW(image.CorruptCompressedData(1), std::invalid_argument);
}

TEST(DamageTest, BadCheckFieldKeepsTheLengths)
{
    const Image intact = SmallTape(Format::Fkt);
    Image image = intact;
    // Chunk 2 of the FakeTape image is the tapemark after the 250-byte block. Only its check field
    // changes: 00FA becomes 00FB, a single hex digit, so the lengths still read 0 and 250.
    image.BadCheckField(2);
    const CFKTChunkHdr header(image.bytes.data() + intact.chunks[2].offset);
    EXPECT_FALSE(header.IsValid());
    EXPECT_EQ(header.CurLen(), 0);  // chunk 2 is the tapemark
    EXPECT_TRUE(header.IsTapeMark());
    EXPECT_EQ(header.PrevLen(), 250);
    EXPECT_NE(header.XorLen(), header.PrevLen() ^ header.CurLen());
    EXPECT_EQ(Differences(intact, image).size(), 1u);  // 0x00FA -> 0x00FB: one digit

    Image aws = SmallTape();
    // AWS headers have no check field, so the call is refused.
    EXPECT_THROW(aws.BadCheckField(0), std::invalid_argument);
}

TEST(DamageTest, HeaderBytesCanBeSetAndRebuilt)
{
    Image image = SmallTape();
    // Two bytes written at header offset 4 give a flag combination that ChunkKind reports as
    // ckInvalid.
    image.SetHeaderBytes(0, 4, {0xA1, 0x80});
    EXPECT_EQ(CAWSChunkHdr(image.bytes.data()).ChunkKind(), ckInvalid);  // HET and Bus-Tech combined
    // Rebuilding chunk 0 with length 80, previous length 0 and these flags gives back bytes equal
    // to a fresh build.
    image.RebuildHeader(0, 80, 0, 0xA0, 0);
    EXPECT_EQ(image.bytes, SmallTape().bytes);
    // Writing two bytes at offset 5 would run past the 6-byte header, and chunk 99 does not exist.
    EXPECT_THROW(image.SetHeaderBytes(0, 5, {1, 2}), std::out_of_range);
    EXPECT_THROW(image.SetHeaderBytes(99, 0, {1}), std::out_of_range);
}

}  // namespace
