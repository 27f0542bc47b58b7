// The Tape Summary text, compared whole for small tapes.

#include <gtest/gtest.h>

#include "tape/report/TapeSummary.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;
using listingfix::ListingTest;

namespace {

// Puts the image's path where the first "@PATH@" stands, since the temporary path is only known
// when the test runs; with no marker, find returns npos and replace throws std::out_of_range.
std::string WithPath(std::string text, const std::string& path)
{
    const std::string marker = "@PATH@";
    text.replace(text.find(marker), marker.size(), path);
    return text;
}

// BlockOptions with only the compression set and every other option left at its default.
BlockOptions Stored(Compression compression)
{
    BlockOptions options;
    options.compression = compression;
    return options;
}

// The heading's first line and the totals' compressed-size line.
std::pair<std::string, std::string> HeadingAndCompressedTotal(const std::string& text)
{
    // The heading is everything before the first '"', the quote that opens the path; with no
    // quote, substr keeps the whole text.
    const std::string heading = text.substr(0, text.find('"'));
    const auto totals = text.find("Volume Totals");
    // The search starts at "Volume Totals", so the Compressed Size lines of the physical files are
    // skipped.
    const auto at = text.find("    Compressed Size:", totals);
    // The line is returned without its CRLF.
    return {heading, text.substr(at, text.find("\r\n", at) - at)};
}

}  // namespace

TEST_F(ListingTest, SummaryOfAnUnlabeledTape)
{
    TapePlan plan(Format::Aws);
    // File 1 holds blocks of 100 and 200 bytes, file 2 one of 50; two tape marks end the tape.
    plan.Block(100).Block(200).TapeMark().Block(50).TapeMark().TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan), "t.aws"));
    // The expected text keeps the path on the heading line, which holds for this path of at most
    // 40 characters; the damaged test below uses a longer one, and its path stands on a line of
    // its own.
    ASSERT_LE(ImagePath().size(), 40u);

    // Each block and each tape mark adds 6 bytes of overhead: file 1 has 18 = 3 × 6, 18/318 =
    // 5.66%, 318/300 = 106.00%. The totals' 36 = 18 + 12 + 6 for the last tape mark, which no
    // listed file includes: 36/386 = 9.33%, 386/350 = 110.29%.
    const std::string expected =
        "Tape Summary for uncompressed file: \"@PATH@\"...\r\n"
        "\r\n"
        "  --------------------------------------------------------------------------------\r\n"
        "\r\n"
        "  Physical File 1\r\n"
        "\r\n"
        "    Chunk count:                          2\r\n"
        "    Uncompressed Size:                  300\r\n"
        "    Compressed Size:                    300\r\n"
        "    Overhead Amount:                     18  (  5.66%)\r\n"
        "    Total File Size:                    318  (106.00%)\r\n"
        "\r\n"
        "  Physical File 2\r\n"
        "\r\n"
        "    Chunk count:                          1\r\n"
        "    Uncompressed Size:                   50\r\n"
        "    Compressed Size:                     50\r\n"
        "    Overhead Amount:                     12  ( 19.35%)\r\n"
        "    Total File Size:                     62  (124.00%)\r\n"
        "\r\n"
        "\r\n"
        "  ---------------------------- Volume Totals --------------------------------------------\r\n"
        "\r\n"
        "    Total Physical Files:                 2\r\n"
        "    Total Chunks:                         3\r\n"
        "    Uncompressed Size:                  350\r\n"
        "    Compressed Size:                    350\r\n"
        "    Overhead Amount:                     36  (  9.33%)\r\n"
        "    Total File Size:                    386  (110.29%)\r\n""";
    EXPECT_EQ(TapeSummaryText(Doc(), listing), WithPath(expected, ImagePath()));
    // The title names the file by its name alone, not by its full path.
    EXPECT_EQ(TapeSummaryTitle(Doc()), " File \"t.aws\" Summary");
}

TEST_F(ListingTest, SummaryOfAStandardLabeledTape)
{
    TapePlan plan(Format::Aws);
    // Labels of 80 bytes each: VOL1 and the two header labels make file 1 (3 × 80 = 240), three
    // 800-byte blocks make file 2, and the two trailer labels make file 3.
    plan.Ascii().Vol1("VOL001").Hdr("PAYROLL.MASTER").TapeMark().Blocks(3, 800, Fill::Text).TapeMark()
        .Eof("PAYROLL.MASTER").TapeMark().TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan), "l.aws"));
    ASSERT_LE(ImagePath().size(), 40u);

    // File 1: 24 = 4 × 6 (three labels and a tape mark), 24/264 = 9.09%; file 3: 18 = 3 × 6,
    // 178/160 = 111.25%. Totals: 8 chunks and 4 tape marks give 72 = 12 × 6, 72/2872 = 2.51%; the
    // one labeled data set gives 1 logical file.
    const std::string expected =
        "Tape Summary for uncompressed file: \"@PATH@\"...\r\n"
        "\r\n"
        "Standard Labeled Volume: \"VOL001\"\r\n"
        "\r\n"
        "  VOL1VOL0010\r\n"
        "\r\n"
        "  -----------------------------------------------------------------------------------------\r\n"
        "\r\n"
        "  Physical File 1\r\n"
        "\r\n"
        "    HDR1PAYROLL.MASTER   VOL00100010001       26001 000000000000TAPEBUILD\r\n"
        "    HDR2F008000008030TAPEJOB /STEP1       B\r\n"
        "\r\n"
        "    Chunk count:                          3\r\n"
        "    Uncompressed Size:                  240\r\n"
        "    Compressed Size:                    240\r\n"
        "    Overhead Amount:                     24  (  9.09%)\r\n"
        "    Total File Size:                    264  (110.00%)\r\n"
        "\r\n"
        "  Physical File 2\r\n"
        "\r\n"
        "    File Id:                 PAYROLL.MASTER\r\n"
        "    Job Name:                       TAPEJOB\r\n"
        "    Step Name:                        STEP1\r\n"
        "\r\n"
        "    Chunk count:                          3\r\n"
        "    Uncompressed Size:                2,400\r\n"
        "    Compressed Size:                  2,400\r\n"
        "    Overhead Amount:                     24  (  0.99%)\r\n"
        "    Total File Size:                  2,424  (101.00%)\r\n"
        "\r\n"
        "  Physical File 3\r\n"
        "\r\n"
        "    EOF1PAYROLL.MASTER   VOL00100010001       26001 000000000003TAPEBUILD\r\n"
        "    EOF2F008000008030TAPEJOB /STEP1       B\r\n"
        "\r\n"
        "    Chunk count:                          2\r\n"
        "    Uncompressed Size:                  160\r\n"
        "    Compressed Size:                    160\r\n"
        "    Overhead Amount:                     18  ( 10.11%)\r\n"
        "    Total File Size:                    178  (111.25%)\r\n"
        "\r\n"
        "\r\n"
        "  ------------------------- Volume \"VOL001\" Totals ----------------------------------------\r\n"
        "\r\n"
        "    Total Logical Files:                  1\r\n"
        "    Total Chunks:                         8\r\n"
        "    Uncompressed Size:                2,800\r\n"
        "    Compressed Size:                  2,800\r\n"
        "    Overhead Amount:                     72  (  2.51%)\r\n"
        "    Total File Size:                  2,872  (102.57%)\r\n""";
    EXPECT_EQ(TapeSummaryText(Doc(), listing), WithPath(expected, ImagePath()));
    // A labeled tape's title names its volume instead of its file.
    EXPECT_EQ(TapeSummaryTitle(Doc()), " Volume \"VOL001\" Summary");
}

TEST_F(ListingTest, SummaryOfADamagedTapeWithALongPath)
{
    // A hardware-compressed block cannot be read here: the tape is damaged
    // and its uncompressed size is 0, which leaves no size percentage.
    TapePlan plan(Format::BtHw);
    plan.Block(100, Fill::Text);
    ASSERT_TRUE(OpenAndList(Build(plan), "a-file-name-long-enough-to-pass-forty-characters.aws"));
    ASSERT_GT(ImagePath().size(), 40u);

    // Only one chunk: 6 bytes of overhead, 6/106 = 5.66%; the totals' compressed line names the
    // Bus-Tech HW compression.
    const std::string expected =
        "Tape Summary for damaged Bus-Tech HW compressed file:\r\n"
        "\r\n"
        "  \"@PATH@\"...\r\n"
        "\r\n"
        "  --------------------------------------------------------------------------------\r\n"
        "\r\n"
        "  Physical File 1\r\n"
        "\r\n"
        "    Chunk count:                          1\r\n"
        "    Uncompressed Size:                    0\r\n"
        "    Compressed Size:                    100\r\n"
        "    Overhead Amount:                      6  (  5.66%)\r\n"
        "    Total File Size:                    106  (   n/a%)\r\n"
        "\r\n"
        "\r\n"
        "  ---------------------------- Volume Totals --------------------------------------------\r\n"
        "\r\n"
        "    Total Physical Files:                 1\r\n"
        "    Total Chunks:                         1\r\n"
        "    Uncompressed Size:                    0\r\n"
        "    Compressed Size:                    100  ( Bus-Tech HW )\r\n"
        "    Overhead Amount:                      6  (  5.66%)\r\n"
        "    Total File Size:                    106  (   n/a%)\r\n""";
    EXPECT_EQ(TapeSummaryText(Doc(), listing), WithPath(expected, ImagePath()));
    // The title carries the damage tag after the file name.
    EXPECT_EQ(TapeSummaryTitle(Doc()),
              " File \"a-file-name-long-enough-to-pass-forty-characters.aws\" Summary             ** DAMAGED! **");
}

TEST_F(ListingTest, SummaryNamesTheCompressionSeen)
{
    // The first block's format, an optional compression for a second block, the expected start of
    // the heading, and the compressed-total suffix, which is empty when none is expected.
    struct Case {
        Format format;
        std::optional<Compression> extra;
        const char* heading;
        const char* compressedTotal;
    };
    // A ZLIB and a BZIP2 block together are named "mixed", while an AWS image with one Bus-Tech
    // ZLIB block is named by that compression alone; FakeTape and uncompressed images get no
    // suffix on their compressed total.
    const Case cases[] = {
        {Format::HetZlib, {}, "Tape Summary for ZLIB compressed file: ", "( ZLIB )"},
        {Format::HetBzip2, {}, "Tape Summary for BZIP2 compressed file: ", "( BZIP2 )"},
        {Format::BtZlib, {}, "Tape Summary for Bus-Tech ZLIB compressed file: ", "( Bus-Tech ZLIB )"},
        {Format::HetZlib, Compression::HetBzip2, "Tape Summary for mixed compressed file: ", "( mixed )"},
        {Format::Aws, Compression::BtZlib, "Tape Summary for Bus-Tech ZLIB compressed file: ", "( Bus-Tech ZLIB )"},
        {Format::Fkt, {}, "Tape Summary for Flex FakeTape file: ", ""},
        {Format::Aws, {}, "Tape Summary for uncompressed file: ", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        TapePlan plan(c.format);
        plan.Block(800, Fill::Text);
        if (c.extra)
            plan.Block(800, Fill::Text, Stored(*c.extra));
        // Each case is opened under its own name, c1.tape to c7.tape.
        ASSERT_TRUE(OpenAndList(Build(plan), "c" + std::to_string(++n) + ".tape"));
        const auto [heading, compressedTotal] = HeadingAndCompressedTotal(TapeSummaryText(Doc(), listing));
        EXPECT_EQ(heading, c.heading);
        // An empty compressedTotal is recognised by its first character; then the suffix is empty
        // and the substr comparison holds trivially.
        const std::string suffix = *c.compressedTotal != 0 ? std::string("  ") + c.compressedTotal : "";
        EXPECT_EQ(compressedTotal.substr(compressedTotal.size() - suffix.size()), suffix);
        // Without a suffix the line is 43 characters: 20 for the indented label and the number
        // right-aligned up to column 43.
        EXPECT_EQ(compressedTotal.size(), 43 + suffix.size());
    }
}

TEST_F(ListingTest, SummaryCountsLogicalFiles)
{
    // Labeled data set, then one more unlabeled file: 4 printed files, 1 labeled.
    TapePlan plan(Format::HetZlib);
    // The header labels, a tape mark, two data blocks, a tape mark, the trailer labels, a tape
    // mark, then one unlabeled 800-byte block.
    plan.Hdr("A.B").TapeMark().Blocks(2, 800, Fill::Text).TapeMark().Eof("A.B").TapeMark().Block(800, Fill::Text);
    Image image = Build(plan);
    ASSERT_TRUE(OpenAndList(image, "count.het"));
    // The count of labeled files plus the one file after them, "1+1", is right-aligned in the
    // number column.
    EXPECT_NE(TapeSummaryText(Doc(), listing).find("    Total Logical Files:                1+1\r\n"), std::string::npos);

    // The same tape damaged: the bare count of labeled files.
    image.CorruptCompressedData(static_cast<int>(image.blocks.size()) - 1);
    // Reopened under a new name; the listing is built again from the damaged image.
    ASSERT_TRUE(OpenAndList(image, "damaged.het"));
    const std::string text = TapeSummaryText(Doc(), listing);
    // The heading now says the image is damaged.
    EXPECT_EQ(text.substr(0, 31), "Tape Summary for damaged ZLIB c");
    // A damaged tape shows only the count of labeled files, without the "+1".
    EXPECT_NE(text.find("    Total Logical Files:                  1\r\n"), std::string::npos);
}

TEST_F(ListingTest, SummaryAfterACancelledListingShowsNoPercentageForUnlistedFiles)
{
    TapePlan plan(Format::Aws);
    plan.Block(100).TapeMark().Block(100).TapeMark();
    // Opened without OpenAndList so the listing can be started by hand after the cancel point is
    // set.
    ASSERT_TRUE(Doc().OnOpenDocument(dir.Write("cancel.aws", Build(plan).bytes)));
    // Cancels the listing two polls after the count reached so far, so Populate stops partway.
    progress.log.cancelAtPoll = progress.log.polls + 2;
    listing.Populate(Doc());

    const std::string text = TapeSummaryText(Doc(), listing);
    // The heading says the figures are those of the blocks read.
    EXPECT_EQ(text.find("Shown in part"), text.find("\r\n\r\n") + 4) << text;
    // File 2 must still be printed, although its blocks were not all listed.
    const auto second = text.find("  Physical File 2");
    ASSERT_NE(second, std::string::npos);
    // File 1 was listed fully: 100 + 2 × 6 = 112, 112/100 = 112.00%.
    EXPECT_NE(text.find("    Total File Size:                    112  (112.00%)\r\n"), std::string::npos);
    // Searched from file 2 on: it shows the same 112 bytes but no percentage.
    EXPECT_NE(text.find("    Total File Size:                    112  (   n/a%)\r\n", second), std::string::npos);
}

TEST_F(ListingTest, SummaryInPiecesIsTheWholeReportInRunsOfLines)
{
    // About 280 bytes a file: well over a megabyte of report.
    TapePlan plan(Format::Aws);
    // 6000 files of one 80-byte block each: about 6000 × 280 bytes, over 1.6 MB.
    for (int i = 0; i < 6000; ++i)
        plan.Block(80).TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan), "many.aws"));

    std::vector<std::string> pieces;
    // WriteTapeSummary hands the report to the callback in pieces; there must be at least two,
    // each ending at a line end, and joined they must equal TapeSummaryText's whole report.
    WriteTapeSummary(Doc(), listing, ProgramLocale(), EReportTarget::Window,
                     [&](const std::string& piece) { pieces.push_back(piece); });
    ASSERT_GE(pieces.size(), 2u);
    std::string joined;
    for (const std::string& piece : pieces) {
        EXPECT_TRUE(piece.ends_with("\r\n"));
        joined += piece;
    }
    EXPECT_EQ(joined, TapeSummaryText(Doc(), listing));
}
