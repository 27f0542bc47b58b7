// The Block Details text, compared whole for blocks of each kind.

#include <gtest/gtest.h>

#include "tape/format/AWS.h"
#include "tape/format/FKT.h"
#include "tape/report/BlockDetails.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;
using listingfix::ListingTest;

namespace {

// Replaces only the first "@PATH@". If the marker is missing, find gives npos and
// std::string::replace throws std::out_of_range.
std::string WithPath(std::string text, const std::string& path)
{
    const std::string marker = "@PATH@";
    text.replace(text.find(marker), marker.size(), path);
    return text;
}

}  // namespace

class BlockDetailsTest : public ListingTest {
protected:
    std::string Details(std::int32_t row)
    {
        // Takes the length from the document's loaded block for the row's chunk, as the report
        // would be given it.
        const std::uint32_t length = LoadedBlockLength(Doc(), listing.RowChunk(row));
        return BlockDetailsText(Doc(), listing, row, length);
    }
};

TEST_F(BlockDetailsTest, SingleChunkBlock)
{
    TapePlan plan(Format::Aws);
    // 80 bytes is 0x50. The control bytes show lengths low byte first (5000 and 0000), and flags
    // 0xA0 make the single chunk both begin and end the block.
    plan.Block(80);
    ASSERT_TRUE(OpenAndList(Build(plan)));
    const std::string expected =
        "@PATH@\r\n"
        "\r\n"
        "File: 1   Block: 1    Len: 80 bytes   (50 hex)\r\n"
        "\r\n"
        "\r\n"
        "Displacement: 0 dec, 00000000:00000000 hex\r\n"
        "\r\n"
        " -- AWS Control Bytes --\r\n"
        "\r\n"
        "    5000  0000  A000\r\n"
        "\r\n"
        "  Current:  80 bytes\r\n"
        "  Previous: 0 bytes\r\n"
        "  Flags:    BeginningOfBlock EndOfBlock \r\n"
        "\r\n"
        "";
    EXPECT_EQ(Details(0), WithPath(expected, ImagePath()));
}

TEST_F(BlockDetailsTest, BlockOfThreeChunks)
{
    TapePlan plan(Format::Aws);
    // 150,000 bytes (0x249F0) split into chunks of 65,535, 65,535 and 18,930 (0x49F2, shown as
    // F249). They start at 10+6 = 16, then 16+6+65,535 = 65,557, then 131,098. The first chunk's
    // previous length is the 10-byte block.
    plan.Block(10).Block(150000);
    ASSERT_TRUE(OpenAndList(Build(plan)));
    const std::string expected =
        "@PATH@\r\n"
        "\r\n"
        "File: 1   Block: 2    Len: 150,000 bytes   (249F0 hex)\r\n"
        "\r\n"
        "\r\n"
        "Displacement: 16 dec, 00000000:00000010 hex\r\n"
        "\r\n"
        " -- AWS Control Bytes --\r\n"
        "\r\n"
        "    FFFF  0A00  8000\r\n"
        "\r\n"
        "  Current:  65,535 bytes\r\n"
        "  Previous: 10 bytes\r\n"
        "  Flags:    BeginningOfBlock \r\n"
        "\r\n"
        "\r\n"
        "Displacement: 65,557 dec, 00000000:00010015 hex\r\n"
        "\r\n"
        " -- AWS Control Bytes --\r\n"
        "\r\n"
        "    FFFF  FFFF  0000\r\n"
        "\r\n"
        "  Current:  65,535 bytes\r\n"
        "  Previous: 65,535 bytes\r\n"
        "  Flags:    (none)\r\n"
        "\r\n"
        "\r\n"
        "Displacement: 131,098 dec, 00000000:0002001A hex\r\n"
        "\r\n"
        " -- AWS Control Bytes --\r\n"
        "\r\n"
        "    F249  FFFF  2000\r\n"
        "\r\n"
        "  Current:  18,930 bytes\r\n"
        "  Previous: 65,535 bytes\r\n"
        "  Flags:    EndOfBlock \r\n"
        "\r\n"
        "";
    EXPECT_EQ(Details(1), WithPath(expected, ImagePath()));
}

TEST_F(BlockDetailsTest, Tapemark)
{
    TapePlan plan(Format::Aws);
    // The tapemark's header follows the 10-byte block at 16. It has current length 0 and flags
    // 0x40.
    plan.Block(10).TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan)));
    const std::string expected =
        "@PATH@\r\n"
        "\r\n"
        "    *** TAPEMARK ***\r\n"
        "\r\n"
        "\r\n"
        "Displacement: 16 dec, 00000000:00000010 hex\r\n"
        "\r\n"
        " -- AWS Control Bytes --\r\n"
        "\r\n"
        "    0000  0A00  4000\r\n"
        "\r\n"
        "  Current:  0 bytes\r\n"
        "  Previous: 10 bytes\r\n"
        "  Flags:    TapeMark \r\n"
        "\r\n"
        "";
    EXPECT_EQ(Details(1), WithPath(expected, ImagePath()));
}

TEST_F(BlockDetailsTest, FakeTapeBlock)
{
    TapePlan plan(Format::Fkt);
    // The header after a tapemark gives the tapemark's own length, 0, as
    // its previous length.
    plan.Block(5).TapeMark().Block(100);
    // Row 2 follows the 5-byte block and the tapemark. Its header at 29 is after two 12-byte
    // headers and the 5-byte block, and the XOR field is 0x0000 ^ 0x0064.
    ASSERT_TRUE(OpenAndList(Build(plan), "tape.fkt"));
    const std::string expected =
        "@PATH@\r\n"
        "\r\n"
        "File: 2   Block: 1    Len: 100 bytes   (64 hex)\r\n"
        "\r\n"
        "\r\n"
        "Displacement: 29 dec, 00000000:0000001D hex\r\n"
        "\r\n"
        " --- Flex FakeTape IBG Fields ---\r\n"
        "\r\n"
        "  Prev:   \"0000\"  0 bytes\r\n"
        "  Curr:   \"0064\"  100 bytes\r\n"
        "  XOR:    \"0064\"    (ok)\r\n"
        "\r\n"
        "";
    EXPECT_EQ(Details(2), WithPath(expected, ImagePath()));
}

TEST_F(BlockDetailsTest, BlockCutOffAtTheEndOfTheIndex)
{
    // The index ends with the middle chunk: the sections stop there, and the
    // block cannot be read.
    TapePlan plan(Format::Aws);
    plan.Block(150000);
    Image image = Build(plan);
    // Cuts the image at the end of the second chunk, so the 18,930-byte last chunk is gone. The
    // length shows (error) with 0 hex.
    image.CutAt(image.chunks[1].EndOffset());
    ASSERT_TRUE(OpenAndList(image));
    const std::string expected =
        "@PATH@\r\n"
        "\r\n"
        "File: 1   Block: 1    Len: (error)   (0 hex)\r\n"
        "\r\n"
        "\r\n"
        "Displacement: 0 dec, 00000000:00000000 hex\r\n"
        "\r\n"
        " -- AWS Control Bytes --\r\n"
        "\r\n"
        "    FFFF  0000  8000\r\n"
        "\r\n"
        "  Current:  65,535 bytes\r\n"
        "  Previous: 0 bytes\r\n"
        "  Flags:    BeginningOfBlock \r\n"
        "\r\n"
        "\r\n"
        "Displacement: 65,541 dec, 00000000:00010005 hex\r\n"
        "\r\n"
        " -- AWS Control Bytes --\r\n"
        "\r\n"
        "    FFFF  FFFF  0000\r\n"
        "\r\n"
        "  Current:  65,535 bytes\r\n"
        "  Previous: 65,535 bytes\r\n"
        "  Flags:    (none)\r\n"
        "\r\n"
        "";
    EXPECT_EQ(Details(0), WithPath(expected, ImagePath()));
}

TEST_F(BlockDetailsTest, OffsetsPastFourGibibytes)
{
    const std::string path = dir.Path("big.aws");
    {
        TapeWriter writer(path, Format::Aws);
        // Each hole block of 65,535 bytes takes one chunk plus a 6-byte header. 65,532 * 65,541 =
        // 4,295,032,812, which is 0x1_0000FFEC, so the last block's offset needs more than 32
        // bits.
        for (int i = 0; i < 65532; ++i)
            writer.WriteHoleBlock(65535);
        std::vector<std::uint8_t> record(80, 0x40);
        writer.WriteBlock(record);
        writer.Finish();
    }
    // Opens directly, since TapeWriter already wrote the file at path.
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    listing.Populate(Doc());
    ASSERT_EQ(listing.RowCount(), 65533);
    const std::string expected =
        "@PATH@\r\n"
        "\r\n"
        "File: 1   Block: 65,533    Len: 80 bytes   (50 hex)\r\n"
        "\r\n"
        "\r\n"
        "Displacement: 4,295,032,812 dec, 00000001:0000FFEC hex\r\n"
        "\r\n"
        " -- AWS Control Bytes --\r\n"
        "\r\n"
        "    5000  FFFF  A000\r\n"
        "\r\n"
        "  Current:  80 bytes\r\n"
        "  Previous: 65,535 bytes\r\n"
        "  Flags:    BeginningOfBlock EndOfBlock \r\n"
        "\r\n"
        "";
    EXPECT_EQ(Details(65532), WithPath(expected, path));
}

TEST_F(BlockDetailsTest, LengthOfAnUnreadableBlockIsItsStoredLength)
{
    TapePlan plan(Format::BtHw);
    plan.Block(100, Fill::Text);
    ASSERT_TRUE(OpenAndList(Build(plan)));
    // Clears the error flag, so HasErrors below can only come from loading the block. That load
    // still gives the stored 100 bytes (64 hex) while the heading shows (error).
    Doc().SetErrors(false);
    EXPECT_EQ(LoadedBlockLength(Doc(), 0), 100u);
    EXPECT_TRUE(Doc().HasErrors());
    // Skips the path and compares the next 49 characters: two line breaks and the heading line.
    EXPECT_EQ(Details(0).substr(ImagePath().size(), 49), "\r\n\r\nFile: 1   Block: 1    Len: (error)   (64 hex)");
}

TEST_F(BlockDetailsTest, DetailsOfATapemarkDoNotMarkTheTapeDamaged)
{
    TapePlan plan(Format::Aws);
    plan.Block(10).TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan)));
    EXPECT_EQ(LoadedBlockLength(Doc(), listing.RowChunk(1)), 0u);
    EXPECT_FALSE(Doc().HasErrors());
}

TEST_F(BlockDetailsTest, RowOutOfRangeGivesNoText)
{
    TapePlan plan(Format::Aws);
    plan.Block(10);
    ASSERT_TRUE(OpenAndList(Build(plan)));
    // Row 1 is past the only row, and -1 is before it; both give empty text.
    EXPECT_EQ(BlockDetailsText(Doc(), listing, 1, 0), "");
    EXPECT_EQ(BlockDetailsText(Doc(), listing, -1, 0), "");
}

TEST(ChunkFlagsTextTest, FlagsInWords)
{
    struct Case {
        std::uint16_t curLen;
        std::uint8_t flags1;
        std::uint8_t flags2;
        const char* text;
    };
    // Each case gives current length, flags1, flags2 and the expected text. It covers the
    // compression bits, the two flags2 bits, conflicting bits and a zero-length block without the
    // tapemark flag, all of which end in Invalid.
    const Case cases[] = {
        {80, 0xA0, 0x00, "BeginningOfBlock EndOfBlock "},
        {80, 0xA1, 0x00, "BeginningOfBlock EndOfBlock ZLIB "},
        {80, 0xA2, 0x00, "BeginningOfBlock EndOfBlock BZIP2 "},
        {80, 0xA0, 0x80, "BeginningOfBlock EndOfBlock ZLIB (Bus-Tech) "},
        {80, 0xA0, 0x40, "BeginningOfBlock EndOfBlock HW (Bus-Tech) "},
        {80, 0x81, 0x00, "BeginningOfBlock ZLIB "},
        {80, 0x10, 0x00, "(none)"},
        {80, 0x30, 0x00, "EndOfBlock "},
        {0, 0x40, 0x00, "TapeMark "},
        {80, 0xA4, 0x00, "Invalid"},
        {0, 0xA0, 0x00, "Invalid"},
        {80, 0xA3, 0x00, "ZLIB BZIP2 Invalid"},
        {80, 0xA1, 0x80, "ZLIB Invalid"},
    };
    for (const Case& c : cases) {
        CAWSChunkHdr hdr;
        hdr.BuildHdr(c.curLen, 0, c.flags1, c.flags2);
        // On a failure, the two flag bytes in hex name the failing case.
        EXPECT_EQ(ChunkFlagsText(hdr), c.text) << std::hex << int(c.flags1) << " " << int(c.flags2);
    }
    // FakeTape answers the block questions with constants.
    CFKTChunkHdr block;
    block.BuildHdr(100, 0, 0, 0);
    // The FakeTape header gives the block words twice, and a zero current length adds TapeMark.
    EXPECT_EQ(ChunkFlagsText(block), "BeginningOfBlock EndOfBlock BeginningOfBlock EndOfBlock ");
    CFKTChunkHdr tapeMark;
    tapeMark.BuildHdr(0, 100, 0, 0);
    EXPECT_EQ(ChunkFlagsText(tapeMark), "BeginningOfBlock EndOfBlock BeginningOfBlock EndOfBlock TapeMark ");
}
