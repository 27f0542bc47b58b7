// The texts of a printed block: info line for every kind of block, data
// lines, the path shortened for the header, and the dump of a whole block.

#include <gtest/gtest.h>

#include "tape/report/BlockPrintText.h"
#include "tests/tape/report/ListingFixture.h"
#include "utility/CodePage.h"

using namespace tapebuild;
using listingfix::ListingTest;

class PrintTextTest : public ListingTest {
protected:
    // Builds the info line for one listing row through PrintInfoLine, with the fixture's document,
    // its listing and the test locale; the row must already be listed by OpenAndList, and the
    // length is given by the caller, not read from the block.
    std::string Info(std::int32_t row, std::uint64_t length)
    {
        return PrintInfoLine(Doc(), listing, row, length, listingfix::TestLocale());
    }
};

// One case of the format table: the image format, the compression its one block is stored with,
// and the format field the info line must show.
struct FormatCase {
    Format format;
    Compression compression;
    const char* expected;
};

// gtest calls this to name a parameter in its output, so a failing case shows its format and
// expected text instead of raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << FormatName(c.format) << ' ' << c.expected; }

class PrintFormatTable : public PrintTextTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PrintFormatTable, InfoLineNamesTheBlocksFormat)
{
    const FormatCase& c = GetParam();
    TapePlan plan(c.format);
    BlockOptions options;
    options.compression = c.compression;
    plan.Block(1500, Fill::Text, options);
    // The FakeTape case is opened under a ".fkt" name and every other case under ".aws".
    ASSERT_TRUE(OpenAndList(Build(plan), c.format == Format::Fkt ? "tape.fkt" : "tape.aws"));
    EXPECT_EQ(BlockFormatText(Doc(), listing.RowChunk(0)), c.expected);
    // A Bus-Tech hardware-compressed block cannot be decompressed here, so its length field prints
    // "(error)" instead of a byte count; the hex part still shows the given length.
    const bool readable = c.compression != Compression::BtHw;
    const std::string bytes = readable ? "1,500 bytes" : "(error)";
    // The length is printed twice: 1500 with a thousands separator, and as hex, 1500 = 0x5DC.
    EXPECT_EQ(Info(0, 1500), std::string("File: 1   Block: 1    ") + c.expected + "    Len: " + bytes + "   (5DC hex)");
}

// One case for each format; the FakeTape case keeps Default compression and its field names the
// format, not a compression.
INSTANTIATE_TEST_SUITE_P(Cases, PrintFormatTable,
                         ::testing::Values(FormatCase{Format::Aws, Compression::None, "Comp: none"},
                                           FormatCase{Format::HetZlib, Compression::HetZlib, "Comp: ZLIB"},
                                           FormatCase{Format::HetBzip2, Compression::HetBzip2, "Comp: BZIP2"},
                                           FormatCase{Format::BtZlib, Compression::BtZlib, "Comp: ZLIB (Bus-Tech)"},
                                           FormatCase{Format::BtHw, Compression::BtHw, "Comp: HW (Bus-Tech)"},
                                           FormatCase{Format::Fkt, Compression::Default, "Fmt: FakeTape"}));

TEST(PrintText, DataLinesWithAndWithoutTheHexArea)
{
    const std::uint8_t bytes[] = {'H', 'e', 'l', 'l', 'o', 0x00, 0xC1, 0xFF, 'x'};
    // 8 bytes a line in groups of 4 with the hex area, ASCII text and no code page.
    CLineFormatter hex(CDumpFormat{CLineFormat{8, 4, true}, false, 0});
    // Six-digit offset, three spaces, two groups of 8 hex digits, three spaces, then the text,
    // where 0x00 prints as '.' and 0xC1 and 0xFF pass through unchanged.
    EXPECT_EQ(hex.DataLine(0, bytes, 8), "000000   48656C6C 6F00C1FF   Hello.\xC1\xFF");
    // The last, short line keeps the columns: hex and text padded.
    EXPECT_EQ(hex.DataLine(0x1A2B3C, bytes + 8, 1), "1A2B3C   78" + std::string(15 + 3, ' ') + "x" + std::string(7, ' '));
    // With EBCDIC and code page 037, 0x00 still prints '.' while 0xC1 becomes 'A'; Line has no
    // offset column, and the hex area is padded to its full 17 columns (4 used, 13 blank) before
    // the 3-space gap, and the text to 8.
    CLineFormatter ebcdic(CDumpFormat{CLineFormat{8, 4, true}, true, kCodePage037});
    EXPECT_EQ(ebcdic.Line(bytes + 5, 2), "00C1" + std::string(13 + 3, ' ') + ".A" + std::string(6, ' '));
    // Text only, 5 bytes a line: no hex area, so the group size has no effect.
    CLineFormatter text(CDumpFormat{CLineFormat{5, 4, false}, false, 0});
    EXPECT_EQ(text.DataLine(5, bytes, 5), "000005   Hello");
    // 2 bytes of a 5-byte line: the text is padded with 3 spaces to the line's width.
    EXPECT_EQ(text.DataLine(10, bytes, 2), "00000A   He   ");
    // An offset of more than six digits takes as many as it needs.
    EXPECT_EQ(text.DataLine(0x1234567, bytes, 1), "1234567   H    ");
    // A full 64-bit offset prints all 16 hex digits.
    EXPECT_EQ(text.DataLine(0xFEDCBA9876543210ULL, bytes, 1), "FEDCBA9876543210   H    ");
    EXPECT_EQ(PageHeaderText(3, 12), "   Page 3 of 12");
    EXPECT_STREQ(ModeLabel(true), "-- EBCDIC --");
    EXPECT_STREQ(ModeLabel(false), "-- ASCII --");
}

TEST(PrintText, PathShortenedInItsMiddleKeepingTheName)
{
    // within(n) makes a fit test that accepts strings of at most n characters; EllipsizePath takes
    // such a test instead of a width.
    const auto within = [](std::size_t n) { return [n](const std::string& s) { return s.size() <= n; }; };
    const std::string path = "/home/user/tapes/archive/volume1.aws";
    EXPECT_EQ(EllipsizePath(path, within(100)), path);
    // 25 = "/home/user" (10) + "..." (3) + "/volume1.aws" (12): the end of the directory is cut
    // and the file name kept whole.
    EXPECT_EQ(EllipsizePath(path, within(25)), "/home/user.../volume1.aws");
    EXPECT_EQ(EllipsizePath(path, within(25)).size(), 25u);
    // 15 = 3 + 12: the whole name fits, but no character of the directory does.
    EXPECT_EQ(EllipsizePath(path, within(15)), ".../volume1.aws");
    EXPECT_EQ(EllipsizePath(path, within(10)), ".../volume");  // nothing of the directory left
    // A bare name has no directory to cut, so "..." is followed by its start: 3 + 5 = 8.
    EXPECT_EQ(EllipsizePath("plainname.aws", within(8)), "...plain");
}

TEST_F(PrintTextTest, DumpHasTheInfoLineWithItsLabelThenOneLinePerLineOfBytes)
{
    TapePlan plan(Format::Aws);
    plan.TextBlock("ABCDEFGHIJKLMNOPQRSTU", BlockOptions{});
    ASSERT_TRUE(OpenAndList(Build(plan)));
    ASSERT_TRUE(listing.RowCount() >= 1);
    const std::string info = Info(0, 21);
    // 21 bytes, 0x15 in hex.
    EXPECT_EQ(info, "File: 1   Block: 1    Comp: none    Len: 21 bytes   (15 hex)");
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>("ABCDEFGHIJKLMNOPQRSTU");
    // 16 bytes in groups of 4: the label goes to column 49 (or after the info line).
    const std::string dump = BlockDumpText(info, bytes, 21, CDumpFormat{CLineFormat{16, 4, true}, false, 0});
    // The label follows the info line after one space. The last line has 5 bytes, "5152535455",
    // which take 11 of the 35 hex columns (4 groups of 8 plus 3 spaces); then come the 3-space gap
    // and the text padded to 16.
    EXPECT_EQ(dump, info + " -- ASCII --\n"
                           "000000   41424344 45464748 494A4B4C 4D4E4F50   ABCDEFGHIJKLMNOP\n"
                           "000010   51525354 55" + std::string(35 - 11 + 3, ' ') + "QRSTU" + std::string(11, ' ') + "\n");
    // Shorter than column 49, so it is padded with spaces to 49 characters; 62 = 49 + 12 for "--
    // EBCDIC --" + 1 for the newline.
    const std::string shortInfo = "File: 1";
    EXPECT_EQ(BlockDumpText(shortInfo, bytes, 3, CDumpFormat{CLineFormat{16, 4, true}, true, 37}).substr(0, 62),
              shortInfo + std::string(49 - shortInfo.size(), ' ') + "-- EBCDIC --\n");
    // Text only, 10 a line, on a "page" as wide as a data line (19 columns).
    EXPECT_EQ(BlockDumpText("Info", bytes, 12, CDumpFormat{CLineFormat{10, 4, false}, false, 0}),
              "Info   -- ASCII --\n000000   ABCDEFGHIJ\n00000A   KL        \n");
}
