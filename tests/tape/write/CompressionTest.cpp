// Compressed blocks: the stored bytes are exactly what compress2 and
// BZ2_bzBuffToBuffCompress write, spread over the block's chunks, and they
// decompress back to the block's contents.

#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "tape/write/BlockCompressor.h"
#include "tests/builder/ParsedChunks.h"
#include "tests/builder/TapeBuilder.h"

using namespace tapebuild;
using namespace tapewrite;

namespace {

// Decompresses a ZLIB stream into a buffer 16 bytes longer than expected, so a result a little too
// long still comes back and fails the comparison with its length; the vector is then cut to the
// size uncompress wrote.
std::vector<std::uint8_t> Unzlib(const std::vector<std::uint8_t>& stored, std::size_t expected)
{
    std::vector<std::uint8_t> out(expected + 16);
    uLongf size = out.size();
    EXPECT_EQ(uncompress(out.data(), &size, stored.data(), stored.size()), Z_OK);
    out.resize(size);
    return out;
}

// The same for BZIP2; the last two arguments are small = 0 and verbosity = 0.
std::vector<std::uint8_t> Unbzip2(const std::vector<std::uint8_t>& stored, std::size_t expected)
{
    std::vector<std::uint8_t> out(expected + 16);
    unsigned int size = static_cast<unsigned int>(out.size());
    EXPECT_EQ(BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &size,
                                         const_cast<char*>(reinterpret_cast<const char*>(stored.data())),
                                         static_cast<unsigned int>(stored.size()), 0, 0),
              BZ_OK);
    out.resize(size);
    return out;
}

// The data of a block's chunks, joined, as the image holds them.
std::vector<std::uint8_t> JoinedChunks(const Image& image, int block)
{
    // Copies each chunk of the block from DataOffset to EndOffset, so the chunk headers are left
    // out and only the stored stream is joined.
    std::vector<std::uint8_t> joined;
    const BlockLayout& layout = image.blocks[block];
    for (int k = layout.firstChunk; k < layout.firstChunk + layout.chunkCount; ++k) {
        const ChunkLayout& chunk = image.chunks[k];
        joined.insert(joined.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(chunk.DataOffset()),
                      image.bytes.begin() + static_cast<std::ptrdiff_t>(chunk.EndOffset()));
    }
    return joined;
}

// A compressed-block case: the image format, the fill and size of the block under test, and
// whether its stream is BZIP2 rather than ZLIB.
struct CompressionCase {
    Format format;
    Fill fill;
    std::size_t size;
    bool bzip2;
};

void PrintTo(const CompressionCase& c, std::ostream* os)
{
    // Indexed by the numeric value of Fill, so these names have to follow the order of Fill's
    // values.
    static const char* const fills[] = {"text", "pattern", "zeros", "random", "hole", "bytes"};
    *os << FormatName(c.format) << ' ' << fills[static_cast<int>(c.fill)] << ' ' << c.size << " bytes";
}

class CompressedBlockTest : public ::testing::TestWithParam<CompressionCase> {};

TEST_P(CompressedBlockTest, StoredStreamDecompressesToTheBlock)
{
    const CompressionCase& c = GetParam();
    TapePlan plan(c.format);
    // An 80-byte text block comes first, so the block under test is block 1; BlockData gets index
    // 1 and EBCDIC so it makes the same contents the builder wrote.
    plan.Block(80, Fill::Text).Block(c.size, c.fill).TapeMark();
    const Image image = Build(plan);
    const BlockLayout& block = image.blocks[1];
    const std::vector<std::uint8_t> expected = BlockData({c.size, c.fill, {}, {}}, 1, Charset::Ebcdic);

    ASSERT_EQ(block.data, expected);
    const std::vector<std::uint8_t> stored = JoinedChunks(image, 1);
    // The bytes joined from the chunks must be exactly the stream the layout records as stored.
    EXPECT_EQ(stored, block.stored);
    if (c.bzip2) {
        EXPECT_EQ(stored, Bzip2Compress(expected));
        EXPECT_EQ(Unbzip2(stored, c.size), expected);
    } else {
        // Level -1 is zlib's default level.
        EXPECT_EQ(stored, ZlibCompress(expected, -1));
        EXPECT_EQ(Unzlib(stored, c.size), expected);
    }
    // Every chunk of a compressed block carries the compression flag.
    for (int k = block.firstChunk; k < block.firstChunk + block.chunkCount; ++k) {
        // Each chunk's header is parsed where that chunk starts in the image.
        const CAWSChunkHdr header(image.bytes.data() + image.chunks[k].offset);
        EXPECT_TRUE(header.IsCompressed());
        EXPECT_EQ(header.IsBzip2(), c.bzip2);
    }
    // Random data does not shrink: its stream must span several chunks.
    if (c.fill == Fill::Random) {
        EXPECT_GT(block.chunkCount, 1);
    }
}

// Text and pattern blocks shrink, random ones do not; the sizes put the random streams over more
// than one chunk.
INSTANTIATE_TEST_SUITE_P(Blocks, CompressedBlockTest,
                         ::testing::Values(CompressionCase{Format::HetZlib, Fill::Text, 8000, false},
                                           CompressionCase{Format::HetZlib, Fill::Random, 100000, false},
                                           CompressionCase{Format::HetBzip2, Fill::Text, 8000, true},
                                           CompressionCase{Format::HetBzip2, Fill::Random, 100000, true},
                                           CompressionCase{Format::BtZlib, Fill::Pattern, 140000, false},
                                           CompressionCase{Format::BtZlib, Fill::Random, 70000, false}));

std::vector<std::uint8_t> Compress2(const std::vector<std::uint8_t>& data, int level)
{
    // compressBound gives the largest output compress2 can write for this input.
    std::vector<std::uint8_t> out(compressBound(data.size()));
    uLongf size = out.size();
    EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), level), Z_OK);
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> BuffToBuffCompress(const std::vector<std::uint8_t>& data)
{
    // The output buffer is the input size plus 1% plus 601 bytes; compression uses block size 9
    // (900k), verbosity 0 and work factor 0, which selects the library's default.
    std::vector<std::uint8_t> out(data.size() + data.size() / 100 + 601);
    unsigned int size = static_cast<unsigned int>(out.size());
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                       const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                                       static_cast<unsigned int>(data.size()), 9, 0, 0),
              BZ_OK);
    out.resize(size);
    return out;
}

TEST(CompressionTest, OurOwnZlibStreamIsCompress2Output)
{
    const std::vector<std::uint8_t> data = TextRecords(800, 3, Charset::Ebcdic);
    // Level 6 is passed to both, so the stream built here must match compress2's output byte for
    // byte.
    const std::vector<std::uint8_t> reference = Compress2(data, 6);
    EXPECT_EQ(ZlibCompress(data, 6), reference);
    // RFC 1950 framing: CMF 0x78 (deflate, 32K window), header divisible by 31.
    EXPECT_EQ(reference[0], 0x78);
    EXPECT_EQ((reference[0] * 256 + reference[1]) % 31, 0);
}

// One compressor kept over many blocks, as the builder keeps it, writes what
// the one-call functions write for each block: nothing of a block carries
// over to the next, also when the level or the method changes between them.
TEST(CompressionTest, AKeptCompressorWritesWhatTheOneCallFunctionsWrite)
{
    // One block to compress: its size and fill, and the zlib level to use, or -2 for a BZIP2
    // block.
    struct Step {
        std::size_t size;
        Fill fill;
        int level;  // -2: bzip2
    };
    // The sequence switches method and level between steps, has random blocks of 100000 and 70000
    // bytes, and ends with an empty block followed by a text block.
    const Step steps[] = {{800, Fill::Text, -1},    {800, Fill::Text, -1},     {100000, Fill::Random, -1},
                          {800, Fill::Text, -2},    {800, Fill::Pattern, -2},  {800, Fill::Text, 9},
                          {70000, Fill::Random, -2}, {800, Fill::Text, -2},    {800, Fill::Text, 1},
                          {0, Fill::Zeros, -1},     {800, Fill::Text, -1}};
    BlockCompressor compressor;
    std::uint64_t index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index));
        // index++ gives each step its own block index, so blocks of the same size and fill still
        // differ.
        const std::vector<std::uint8_t> data = BlockData({step.size, step.fill, {}, {}}, index++, Charset::Ebcdic);
        if (step.level == -2)
            EXPECT_EQ(compressor.Bzip2(data), BuffToBuffCompress(data));
        else
            EXPECT_EQ(compressor.Zlib(data, step.level), Compress2(data, step.level));
    }
}

TEST(CompressionTest, HetImagesMixStoredAndCompressedBlocks)
{
    TapePlan plan(Format::HetZlib);
    // One block for each kind in a single HET image: stored, the image's ZLIB default, and BZIP2.
    plan.Block(800, Fill::Text, {.compression = Compression::None})
        .Block(800, Fill::Text)
        .Block(800, Fill::Text, {.compression = Compression::HetBzip2});
    const Image image = Build(plan);
    ASSERT_EQ(image.chunks.size(), 3u);
    // With one chunk per block, the low bits of flags1 show the kind: 0xA0 stored, 0xA1 ZLIB, 0xA2
    // BZIP2.
    EXPECT_EQ(image.chunks[0].flags1, 0xA0);
    EXPECT_EQ(image.chunks[1].flags1, 0xA1);
    EXPECT_EQ(image.chunks[2].flags1, 0xA2);
    // The stored block's data is in the image as is, with no compression.
    EXPECT_EQ(JoinedChunks(image, 0), image.blocks[0].data);
    EXPECT_EQ(Unbzip2(JoinedChunks(image, 2), 800), image.blocks[2].data);
}

TEST(CompressionTest, BusTechHardwareBlocksCarryTheirPayloadAsGiven)
{
    TapePlan plan(Format::BtHw);
    // A 4-byte block given byte by byte, then a 100000-byte block, which takes two chunks: three
    // chunks in all.
    plan.BytesBlock({0xDE, 0xAD, 0xBE, 0xEF}).Block(100000, Fill::Pattern);
    const Image image = Build(plan);
    ASSERT_EQ(image.chunks.size(), 3u);
    for (const ChunkLayout& chunk : image.chunks) {
        // Every chunk header has 0x40 at offset 5.
        EXPECT_EQ(image.bytes[chunk.offset + 5], 0x40);
        const CAWSChunkHdr header(image.bytes.data() + chunk.offset);
        EXPECT_TRUE(header.IsCompressed());
        EXPECT_FALSE(header.IsZlib());
        EXPECT_FALSE(header.IsHetCompressed());
    }
    EXPECT_EQ(JoinedChunks(image, 0), (std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
    // The payload is written as given, without compression, so the joined chunks equal the block's
    // data.
    EXPECT_EQ(JoinedChunks(image, 1), image.blocks[1].data);
}

}  // namespace
