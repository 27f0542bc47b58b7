// The listing pass: rows, numbering, sizes, labels, errors and Cancel.

#include <gtest/gtest.h>

#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;
using listingfix::ListingTest;
using Rows = std::vector<std::string>;

namespace {

// The text of a tapemark row as RowTexts joins its three columns with '|'; a tapemark row shows
// stars in place of a file and block number.
const char* const kTapeMark = "*******|(tapemark)|*******";
// Block options that change only the compression, so that a single block can be stored by a method
// other than the one its plan's format would pick.
BlockOptions Stored(Compression compression)
{
    BlockOptions options;
    options.compression = compression;
    return options;
}

// The message the listing shows for a hardware-compressed block, which it cannot decode.
const char* const kNonHercules = "ERROR: Non-Hercules or non-ZLIB compressed. Data decompression not possible.";

}  // namespace

TEST_F(ListingTest, UnlabeledTapeGivesOneRowPerBlockAndTapemark)
{
    TapePlan plan(Format::Aws);
    // The 70,000-byte block is over the 65,535-byte limit of one AWS chunk, so it is written as a
    // chunk of 65,535 bytes and one of 4,465 bytes. The chunks number 0, 1, then the tapemark 2,
    // then 3 and 4, then 5 and 6.
    plan.Block(100).Block(1234).TapeMark().Block(70000).TapeMark().TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan)));

    EXPECT_EQ(RowTexts(), (Rows{"File: 1|Block: 1|100 bytes", "File: 1|Block: 2|1,234 bytes", kTapeMark,
                                "File: 2|Block: 1|70,000 bytes", kTapeMark, kTapeMark}));
    // The 70,000-byte block takes chunks 3 and 4; its second chunk has no row.
    std::vector<std::int32_t> chunks;
    // Collects the first chunk of each row, which must skip the second chunk of the large block.
    for (std::int32_t row = 0; row < listing.RowCount(); ++row)
        chunks.push_back(listing.RowChunk(row));
    EXPECT_EQ(chunks, (std::vector<std::int32_t>{0, 1, 2, 3, 5, 6}));
    // Chunk 4 is the tail of the block in row 3, so it maps to the row that follows that block,
    // the tapemark.
    EXPECT_EQ(listing.RowOfChunk(4), 4);
    EXPECT_FALSE(listing.WasCancelled());
    EXPECT_FALSE(Doc().HasErrors());
    EXPECT_TRUE(sink.messages.empty());

    // Logical sizes go into the statistics, one record per physical file,
    // the empty file between the last two tapemarks included.
    ASSERT_EQ(Doc().GetFileCount(), 3);
    EXPECT_EQ(Doc().GetFileStats(0)->m_nBlockBytes, 1334);
    EXPECT_EQ(Doc().GetFileStats(1)->m_nBlockBytes, 70000);
    EXPECT_EQ(Doc().GetFileStats(2)->m_nBlockBytes, 0);
    // The physical total of file 2 counts a 6-byte header for each chunk, both data chunks and the
    // tapemark that closes the file: 6 + 65,535 + 6 + 4,465 + 6 = 76,018.
    EXPECT_EQ(Doc().GetFileStats(1)->m_nTotalBytes, 6 + 65535 + 6 + 4465 + 6);
}

TEST_F(ListingTest, ConsecutiveTapemarksDoNotAdvanceTheFileNumber)
{
    TapePlan plan(Format::Aws);
    // The tape opens with a tapemark, so its first row comes before any numbered file. The three
    // tapemarks in a row leave two empty files that take no file number in the rows.
    plan.TapeMark().Block(50).TapeMark().TapeMark().TapeMark().Block(60).Block(70);
    ASSERT_TRUE(OpenAndList(Build(plan)));

    EXPECT_EQ(RowTexts(), (Rows{kTapeMark, "File: 1|Block: 1|50 bytes", kTapeMark, kTapeMark, kTapeMark,
                                "File: 2|Block: 1|60 bytes", "File: 2|Block: 2|70 bytes"}));
    // A leading tapemark row has file number 0.
    EXPECT_EQ(listing.FileNumber(0), 0);
    EXPECT_TRUE(listing.IsTapeMarkRow(0));
    // The last file, not closed by a tapemark, gets its record written back.
    ASSERT_EQ(Doc().GetFileCount(), 5);
    // The statistics count a record for every physical file: the empty one before the first
    // tapemark, the 50-byte one, the two empty ones, and this last one of 60 + 70 bytes, hence
    // index 4 although its rows read "File: 2".
    EXPECT_EQ(Doc().GetFileStats(4)->m_nBlockBytes, 130);
}

TEST_F(ListingTest, CompressedBlocksShowTheirDecompressedSize)
{
    TapePlan plan(Format::HetZlib);
    // The first two blocks take the tape's default compression, and the 100,000-byte block is also
    // larger than one chunk. The last two are stored by bzip2 and by the other zlib layout, so
    // each decoder is exercised.
    plan.Block(800, Fill::Text).Block(100000, Fill::Pattern).Block(500, Fill::Text, Stored(Compression::HetBzip2))
        .Block(300, Fill::Text, Stored(Compression::BtZlib)).TapeMark();
    const Image image = Build(plan);
    ASSERT_TRUE(OpenAndList(image, "tape.het"));

    EXPECT_EQ(RowTexts(), (Rows{"File: 1|Block: 1|800 bytes", "File: 1|Block: 2|100,000 bytes",
                                "File: 1|Block: 3|500 bytes", "File: 1|Block: 4|300 bytes", kTapeMark}));
    // The logical size adds up the decompressed lengths.
    EXPECT_EQ(Doc().GetFileStats(0)->m_nBlockBytes, 800 + 100000 + 500 + 300);
    std::int64_t stored = 0;
    // The stored size is the compressed bytes of every block as laid out in the image, so it is
    // summed from the builder's own block layouts.
    for (const BlockLayout& block : image.blocks)
        stored += static_cast<std::int64_t>(block.stored.size());
    EXPECT_EQ(Doc().GetFileStats(0)->m_nDataBytes, stored);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ListingTest, FakeTapeBlocks)
{
    TapePlan plan(Format::Fkt);
    // The second block is 65,535 bytes, the most that one 16-bit length can hold. The tape ends
    // without a tapemark, and the size column has no singular, so one byte reads "1 bytes".
    plan.Block(100).Block(65535).TapeMark().Block(1);
    ASSERT_TRUE(OpenAndList(Build(plan), "tape.fkt"));

    EXPECT_EQ(RowTexts(), (Rows{"File: 1|Block: 1|100 bytes", "File: 1|Block: 2|65,535 bytes", kTapeMark,
                                "File: 2|Block: 1|1 bytes"}));
}

TEST_F(ListingTest, UnreadableBlocksShowErrorAndOneWarning)
{
    TapePlan plan(Format::HetZlib);
    plan.Blocks(4, 800, Fill::Text).TapeMark();
    Image image = Build(plan);
    // Damages blocks 1 and 3, counted from 0, so the second and fourth rows must read "(error)".
    image.CorruptCompressedData(1).CorruptCompressedData(3);
    ASSERT_TRUE(OpenAndList(image, "tape.het"));

    EXPECT_EQ(RowTexts(), (Rows{"File: 1|Block: 1|800 bytes", "File: 1|Block: 2|(error)",
                                "File: 1|Block: 3|800 bytes", "File: 1|Block: 4|(error)", kTapeMark}));
    EXPECT_TRUE(listing.IsErrorRow(1));
    EXPECT_TRUE(listing.HadReadErrors());
    EXPECT_TRUE(Doc().HasErrors());
    // However many blocks fail, the decompression warning is shown once, after the listing. It
    // carries the application caption and no icon.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].caption, kApplicationCaption);
    EXPECT_EQ(sink.messages[0].text, CBlockListing::kDecompressionWarning);
    EXPECT_EQ(sink.messages[0].icon, EMessageIcon::None);
    // Undecodable blocks add nothing to the logical size.
    EXPECT_EQ(Doc().GetFileStats(0)->m_nBlockBytes, 1600);
}

TEST_F(ListingTest, HardwareCompressedBlocksAreErrorsWithOneMessageEach)
{
    TapePlan plan(Format::BtHw);
    // All three blocks are hardware compressed.
    plan.Blocks(3, 200, Fill::Text);
    ASSERT_TRUE(OpenAndList(Build(plan)));

    EXPECT_EQ(RowTexts(), (Rows{"File: 1|Block: 1|(error)", "File: 1|Block: 2|(error)", "File: 1|Block: 3|(error)"}));
    // Three failing blocks still give only two messages: the format error once, then the general
    // warning once.
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, kNonHercules);
    EXPECT_EQ(sink.messages[1].text, CBlockListing::kDecompressionWarning);
}

TEST_F(ListingTest, BlockPastTheSizeLimitIsAnError)
{
    // The limit is set before the listing runs, so it applies while blocks are read. 100,001
    // exceeds it by one byte and 99,999 stays under it.
    settings.dwMaxBlockSize = 100000;
    TapePlan plan(Format::Aws);
    plan.Block(100001).Block(99999).TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan)));

    EXPECT_EQ(RowTexts(), (Rows{"File: 1|Block: 1|(error)", "File: 1|Block: 2|99,999 bytes", kTapeMark}));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, CBlockListing::kDecompressionWarning);
}

TEST_F(ListingTest, TapeEndingInsideABlockListsItAsAnError)
{
    // The last chunk of the image begins a block whose end was never
    // written; the scan keeps it and reading the block meets the end.
    TapePlan plan(Format::Aws);
    plan.Block(50).Block(70000);
    Image image = Build(plan);
    // The image ends just after chunk 1, the first chunk of the 70,000-byte block.
    image.CutAt(image.chunks[1].EndOffset());
    ASSERT_TRUE(OpenAndList(image));

    EXPECT_EQ(RowTexts(), (Rows{"File: 1|Block: 1|50 bytes", "File: 1|Block: 2|(error)"}));
    // The block is listed as an error, yet the 65,535 bytes of its one chunk that was present
    // still count in the logical size.
    EXPECT_EQ(Doc().GetFileStats(0)->m_nBlockBytes, 50 + 65535);
}

TEST_F(ListingTest, ChunksWithoutTheirBeginningGiveNoRow)
{
    // An end-of-block chunk of 10 bytes with no beginning, then a whole block.
    std::vector<std::uint8_t> bytes = {10, 0, 0, 0, 0x20, 0};
    // The 10 data bytes of the orphan chunk.
    bytes.resize(bytes.size() + 10, 0xAB);
    // Five data bytes with flags 0xA0 (start and end), a whole block in one chunk, whose
    // previous-length field of 10 matches the chunk before it.
    const std::vector<std::uint8_t> whole = {5, 0, 10, 0, 0xA0, 0, 1, 2, 3, 4, 5};
    bytes.insert(bytes.end(), whole.begin(), whole.end());
    ASSERT_TRUE(OpenAndList(bytes));

    EXPECT_EQ(RowTexts(), (Rows{"File: 1|Block: 1|5 bytes"}));
    // The orphan chunk is chunk 0, so the first row begins at chunk 1.
    EXPECT_EQ(listing.RowChunk(0), 1);
}

TEST_F(ListingTest, StandardLabelsFillTheStatisticsAndTheLabeledFileList)
{
    // The same labeled tape is built in EBCDIC and in ASCII.
    for (const bool ascii : {false, true}) {
        SCOPED_TRACE(ascii ? "ASCII" : "EBCDIC");
        TapePlan plan(Format::Aws);
        plan.Ascii(ascii);
        plan.Vol1("VOL001").Hdr("PAYROLL.MASTER").TapeMark().Blocks(3, 80, Fill::Text).TapeMark()
            .Eof("PAYROLL.MASTER").TapeMark().Hdr("PAYROLL.HISTORY").TapeMark().Block(80, Fill::Text).TapeMark()
            .Eof("PAYROLL.HISTORY").TapeMark().TapeMark();
        ASSERT_TRUE(OpenAndList(Build(plan), ascii ? "ascii.aws" : "ebcdic.aws"));

        // In both runs the labels compare equal to ASCII text, so EBCDIC labels are translated
        // when they are read.
        EXPECT_EQ(Doc().GetVolumeLabel().substr(0, 10), "VOL1VOL001");
        EXPECT_EQ(listing.LabeledFiles().m_arrIds, (std::vector<std::string>{"PAYROLL.MASTER", "PAYROLL.HISTORY"}));
        // Chunks run VOL1 0, HDR1 1, HDR2 2, tapemark 3, data 4 to 6, tapemark 7, EOF1 8, EOF2 9,
        // tapemark 10. The second HDR1 is therefore chunk 11; each entry is the chunk of a file's
        // HDR1.
        EXPECT_EQ(listing.LabeledFiles().m_arrChunks, (std::vector<std::int32_t>{1, 11}));
        EXPECT_EQ(Doc().GetFileStats(0)->m_strLabel1.substr(0, 18), "HDR1PAYROLL.MASTER");
        EXPECT_EQ(Doc().GetFileStats(0)->m_strLabel2.substr(0, 4), "HDR2");
        EXPECT_TRUE(Doc().GetFileStats(1)->m_strLabel1.empty());  // data blocks of text are no labels
        EXPECT_EQ(Doc().GetFileStats(2)->m_strLabel1.substr(0, 18), "EOF1PAYROLL.MASTER");
        // File 0 holds the three 80-byte labels VOL1, HDR1 and HDR2, so labels count in the
        // logical size.
        EXPECT_EQ(Doc().GetFileStats(0)->m_nBlockBytes, 240);
    }
}

TEST_F(ListingTest, OnlyOneChunkEightyByteBlocksAmongTheFirstThreeAreLabels)
{
    BlockOptions split;
    split.maxChunk = 40;
    TapePlan plan(Format::Aws);
    // Each of these fails one rule. HDR1 is the fourth block of its file, or is split into two
    // 40-byte chunks, or is 81 bytes long. HDR3 and UHL1 are not HDR1. The zlib-compressed HDR1 is
    // the third block of its file, a single chunk, and 80 bytes once decompressed.
    plan.Ascii().Blocks(3, 80, Fill::Zeros).Label("HDR1FOURTH.BLOCK").TapeMark()
        .TextBlock(PadRecord("HDR1SPLIT.LABEL"), split).TapeMark()
        .TextBlock(PadRecord("HDR1EIGHTY.ONE") + "X").TapeMark()
        .Label("HDR3NOT.A.LABEL").Label("UHL1NOT.A.LABEL").LabelCompression(Compression::HetZlib).Label("HDR1ZLIB.LABEL");
    ASSERT_TRUE(OpenAndList(Build(plan)));

    EXPECT_EQ(listing.LabeledFiles().m_arrIds, (std::vector<std::string>{"ZLIB.LABEL"}));
    EXPECT_TRUE(Doc().GetFileStats(0)->m_strLabel1.empty());
    EXPECT_TRUE(Doc().GetFileStats(1)->m_strLabel1.empty());
    // The compressed label lands in statistics record 3, the file after the third tapemark.
    EXPECT_EQ(Doc().GetFileStats(3)->m_strLabel1, "HDR1ZLIB.LABEL");
}

TEST_F(ListingTest, ProgressIsTakenOverRangedAndTakenDown)
{
    TapePlan plan(Format::Aws);
    plan.Blocks(4, 100).TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan)));

    const docfix::ProgressLog& log = progress.log;
    // The scan made by opening the document shows "Reading:" first. The listing then takes over
    // the same progress window under its own caption.
    EXPECT_EQ(log.captions, (Rows{"Reading: " + ImagePath(), CBlockListing::kProgressCaption}));
    ASSERT_GE(log.positions.size(), 6u);
    // SetPosition(0) on taking over, then one position per chunk.
    EXPECT_EQ(std::vector<int>(log.positions.end() - 6, log.positions.end()), (std::vector<int>{0, 0, 1, 2, 3, 4}));
    // The progress window is destroyed and deleted exactly once, and the document gives up its
    // hold on it.
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(log.deleted, 1);
    EXPECT_FALSE(Doc().HoldsScanProgress());
}

TEST_F(ListingTest, EmptyTapeHasNoRowsAndStillTakesTheProgressDown)
{
    ASSERT_TRUE(OpenAndList(std::vector<std::uint8_t>{}));
    EXPECT_EQ(listing.RowCount(), 0);
    EXPECT_EQ(progress.log.destroyed, 1);
    EXPECT_EQ(progress.log.deleted, 1);
    // A row past the end gives empty text and chunk -1 rather than failing.
    EXPECT_EQ(listing.ColumnText(0, 0), "");
    EXPECT_EQ(listing.RowChunk(0), -1);
}

TEST_F(ListingTest, CancelKeepsTheRowsSoFarAndWritesTheCurrentFileBack)
{
    TapePlan plan(Format::Aws);
    plan.Block(10).Block(20).TapeMark().Block(30).Block(40).TapeMark().Block(50).TapeMark();
    const std::string path = dir.Write("tape.aws", Build(plan).bytes);
    // The document is opened without listing, so the cancel can be armed after the scan's polls
    // are counted.
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    // Cancel at the listing's fifth poll, before chunk 4.
    progress.log.cancelAtPoll = progress.log.polls + 5;

    // Populate reports false when cancelled.
    EXPECT_FALSE(listing.Populate(Doc()));

    EXPECT_TRUE(listing.WasCancelled());
    EXPECT_EQ(RowTexts(), (Rows{"File: 1|Block: 1|10 bytes", "File: 1|Block: 2|20 bytes", kTapeMark,
                                "File: 2|Block: 1|30 bytes"}));
    // The first file has its 10 + 20 bytes. The second file was being read when the cancel came,
    // and its record holds 30, the one block it listed. The third was never reached.
    EXPECT_EQ(Doc().GetFileStats(0)->m_nBlockBytes, 30);
    EXPECT_EQ(Doc().GetFileStats(1)->m_nBlockBytes, 30);
    EXPECT_EQ(Doc().GetFileStats(2)->m_nBlockBytes, 0);
    EXPECT_EQ(progress.log.destroyed, 1);
    // Cancelling shows no message.
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ListingTest, LongTapesArePolledAtEachPercentageNotAtEachChunk)
{
    TapePlan plan(Format::Aws);
    // 49,999 blocks and the tapemark make 50,000 chunks, positions 0 to 49,999.
    plan.Blocks(49999, 20).TapeMark();  // 50,000 chunks
    ASSERT_TRUE(Doc().OnOpenDocument(dir.Write("long.aws", Build(plan).bytes)));
    // The scan of the open has already polled and set positions, so the listing's share is
    // measured from these counts.
    const std::size_t scanPositions = progress.log.positions.size();
    const int scanPolls = progress.log.polls;
    ASSERT_TRUE(listing.Populate(Doc()));

    // After the SetPosition(0) of the take-over, one position per poll.
    const std::vector<int> positions(progress.log.positions.begin() + static_cast<long>(scanPositions) + 1,
                                     progress.log.positions.end());
    const int polls = progress.log.polls - scanPolls;
    EXPECT_EQ(static_cast<std::size_t>(polls), positions.size());
    // At least one poll for each percentage 0 to 100. The upper bound allows at most 13 more,
    // 50,000 / 4,096 + 1.
    EXPECT_GE(polls, 101);
    EXPECT_LE(polls, 101 + 50000 / 4096 + 1);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(positions.back(), 49999);
    // Every percentage of the range 0..49,999 is reached at its first chunk.
    for (int percent = 1; percent <= 100; ++percent) {
        // The first chunk of a percentage is its share of 49,999 rounded up. For 1 percent,
        // (49,999 + 99) / 100 = 500; for 100 percent it is 49,999, the last chunk.
        const int first = (percent * 49999 + 99) / 100;
        EXPECT_TRUE(std::binary_search(positions.begin(), positions.end(), first)) << percent;
    }
    EXPECT_EQ(listing.RowCount(), 50000);
}

TEST_F(ListingTest, CancelOnALongTapeStopsAtThePolledChunk)
{
    TapePlan plan(Format::Aws);
    plan.Blocks(49999, 20).TapeMark();
    const std::string path = dir.Write("long.aws", Build(plan).bytes);
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    // The tenth poll of the listing comes at the first chunk of 9 percent.
    progress.log.cancelAtPoll = progress.log.polls + 10;

    EXPECT_FALSE(listing.Populate(Doc()));

    // Chunk 4,500 is not listed, so the rows are blocks 1 to 4,500.
    EXPECT_EQ(listing.RowCount(), (9 * 49999 + 99) / 100);
    EXPECT_EQ(listing.ColumnText(listing.RowCount() - 1, CBlockListing::colBlock, listingfix::TestLocale()), "Block: 4,500");
    EXPECT_EQ(Doc().GetFileStats(0)->m_nBlockBytes, 20 * 4500);
}

TEST_F(ListingTest, RunsOfPlainBlocksBreakAtEveryOtherKindOfChunk)
{
    // Thousands of plain blocks, taken in runs, around every chunk that
    // breaks a run: labels, a block of several chunks, a compressed block, a
    // block over 65,535 bytes, tapemarks, an 80-byte block among the first
    // three of a file and an odd flag bit.
    BlockOptions split;
    split.maxChunk = 100;
    BlockOptions odd;
    odd.compression = Compression::None;
    odd.spareFlag = true;
    TapePlan plan(Format::HetZlib);
    // The HetZlib tape would compress by default, so the plain runs ask for none. Block(300) keeps
    // the default and so is compressed. The 70,000-byte block takes several chunks.
    plan.Vol1("RUNS01").Hdr("RUNS.DATA").TapeMark()
        .Blocks(5000, 120, Fill::Pattern, {Compression::None}).Block(250, Fill::Pattern, split)
        .Blocks(5000, 121, Fill::Pattern, {Compression::None}).Block(300)
        .Blocks(5000, 122, Fill::Pattern, {Compression::None}).Block(70000, Fill::Pattern, {Compression::None})
        .Blocks(70, 123, Fill::Pattern, {Compression::None}).Block(124, Fill::Pattern, odd)
        .Blocks(5000, 125, Fill::Pattern, {Compression::None}).TapeMark()
        .Block(10, Fill::Pattern, {Compression::None}).Block(80, Fill::Pattern, {Compression::None})
        .Blocks(5000, 126, Fill::Pattern, {Compression::None}).TapeMark().TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan), "runs.het"));

    std::vector<std::int32_t> expected;  // the size of every block row, -1 for a tapemark
    auto add = [&](int count, std::int32_t size) { expected.insert(expected.end(), static_cast<std::size_t>(count), size); };
    // VOL1, HDR1 and HDR2, then the tapemark that ends the label file.
    add(3, 80);
    add(1, -1);
    add(5000, 120);
    add(1, 250);
    add(5000, 121);
    add(1, 300);
    add(5000, 122);
    add(1, 70000);
    add(70, 123);
    add(1, 124);
    add(5000, 125);
    add(1, -1);
    add(1, 10);
    add(1, 80);
    add(5000, 126);
    add(2, -1);
    ASSERT_EQ(listing.RowCount(), static_cast<std::int32_t>(expected.size()));
    // One running total per file: each tapemark starts the next.
    std::vector<std::int64_t> fileBytes(1);
    for (std::int32_t row = 0; row < listing.RowCount(); ++row) {
        const std::int32_t size = expected[static_cast<std::size_t>(row)];
        ASSERT_EQ(listing.IsTapeMarkRow(row), size < 0) << row;
        // A tapemark row has block size 0.
        ASSERT_EQ(listing.BlockSize(row), std::max(size, 0)) << row;
        if (row > 0) {
            // Rows follow the chunks in strictly rising order, also across the blocks that take
            // several chunks.
            ASSERT_GT(listing.RowChunk(row), listing.RowChunk(row - 1)) << row;
        }
        if (size < 0)
            fileBytes.push_back(0);
        else
            fileBytes.back() += size;
    }
    // The entry opened by the last tapemark is left out, so only four files are compared.
    ASSERT_EQ(Doc().GetFileCount(), 4);
    for (std::int32_t file = 0; file < 4; ++file)
        EXPECT_EQ(Doc().GetFileStats(file)->m_nBlockBytes, fileBytes[static_cast<std::size_t>(file)]) << file;
    // The 80-byte second block of file 3 is read as a label candidate and is none.
    EXPECT_EQ(listing.LabeledFiles().m_arrIds, (std::vector<std::string>{"RUNS.DATA"}));
    // The last block row lies before the two closing tapemarks. Its file holds blocks of 10 and 80
    // bytes ahead of 5,000 of 126, so it is block 5,002.
    const std::int32_t last = listing.RowCount() - 3;
    EXPECT_EQ(listing.ColumnText(last, CBlockListing::colBlock, listingfix::TestLocale()), "Block: 5,002");
    EXPECT_EQ(listing.RowOfChunk(listing.RowChunk(last)), last);
    EXPECT_FALSE(Doc().HasErrors());
}

TEST_F(ListingTest, ARebuildStartsAfresh)
{
    TapePlan plan(Format::Aws);
    plan.Ascii().Hdr("FIRST").TapeMark().Block(10);
    ASSERT_TRUE(OpenAndList(Build(plan)));
    ASSERT_EQ(listing.LabeledFiles().Size(), 1u);

    TapePlan other(Format::Aws);
    other.Block(7);
    // The second listing replaces the first entirely, rows and labeled files alike.
    ASSERT_TRUE(OpenAndList(Build(other), "other.aws"));
    EXPECT_EQ(RowTexts(), (Rows{"File: 1|Block: 1|7 bytes"}));
    EXPECT_EQ(listing.LabeledFiles().Size(), 0u);
}

TEST_F(ListingTest, RowsAndChunksMapBothWays)
{
    // Chunks: 0 | 1 2 3 (one block) | 4 (tapemark) | 5 6 (one block) | 7 | 8
    TapePlan plan(Format::Aws);
    // The 140,000-byte block splits into 65,535 + 65,535 + 8,930 bytes, three chunks. The
    // 65,536-byte block needs two chunks, while 65,535 bytes still fit in one.
    plan.Block(10).Block(140000).TapeMark().Block(65536).Block(65535).Block(1);
    ASSERT_TRUE(OpenAndList(Build(plan)));

    const std::int32_t expectedChunks[] = {0, 1, 4, 5, 7, 8};
    const std::int32_t expectedSizes[] = {10, 140000, 0, 65536, 65535, 1};
    ASSERT_EQ(listing.RowCount(), 6);
    for (std::int32_t row = 0; row < 6; ++row) {
        EXPECT_EQ(listing.RowChunk(row), expectedChunks[row]) << row;
        EXPECT_EQ(listing.BlockSize(row), expectedSizes[row]) << row;
        EXPECT_EQ(listing.RowOfChunk(expectedChunks[row]), row) << row;
    }
    // A chunk inside a block maps to the row after that block.
    EXPECT_EQ(listing.RowOfChunk(2), 2);
    EXPECT_EQ(listing.RowOfChunk(3), 2);
    EXPECT_EQ(listing.RowOfChunk(6), 4);
    // A chunk past the end maps to RowCount, and chunk -1 maps to row 0.
    EXPECT_EQ(listing.RowOfChunk(9), 6);
    EXPECT_EQ(listing.RowOfChunk(-1), 0);
    EXPECT_EQ(listing.RowChunk(6), -1);
    // Row 5 is the third block of the second file.
    EXPECT_EQ(listing.BlockNumber(5), 3);
    EXPECT_EQ(listing.FileNumber(5), 2);
}

// Next File and Previous File jump to these rows: the nearest tapemark row
// after (before) a row, found in one search however many rows lie between.
TEST_F(ListingTest, TheNearestTapemarkRowOnEitherSide)
{
    // The expected next and previous tapemark rows, -1 where there is none.
    struct Case {
        std::int32_t row;
        std::int32_t next;
        std::int32_t previous;
    };
    // Rows: 0 TM, 1 block, 2 TM, 3 TM, 4 TM, 5 block, 6 block.
    TapePlan marks(Format::Aws);
    marks.TapeMark().Block(50).TapeMark().TapeMark().TapeMark().Block(60).Block(70);
    ASSERT_TRUE(OpenAndList(Build(marks), "marks.aws"));
    for (const Case& c : {Case{-1, 0, -1},  // nothing selected
                          Case{0, 2, -1},   // the first row, itself a tapemark
                          Case{1, 2, 0}, Case{2, 3, 0},
                          Case{3, 4, 2},    // between consecutive tapemarks
                          Case{4, -1, 3}, Case{5, -1, 4},
                          Case{6, -1, 4}}) {  // the last row
        EXPECT_EQ(listing.NextTapeMarkRow(c.row), c.next) << c.row;
        EXPECT_EQ(listing.PreviousTapeMarkRow(c.row), c.previous) << c.row;
    }

    // Every row of tapes with and without tapemarks, against a walk over the rows.
    TapePlan none(Format::Aws);
    none.Blocks(5, 80);
    TapePlan labeled(Format::Aws);
    labeled.Vol1("VOL001").Hdr("A").TapeMark().Blocks(3, 80).TapeMark().Eof("A").TapeMark().TapeMark();
    int tape = 0;
    // Checks the answers on three tapes: the one above, one without any tapemark, and a labeled
    // one.
    for (const TapePlan* plan : {&marks, &none, &labeled}) {
        ASSERT_TRUE(OpenAndList(Build(*plan), "tape" + std::to_string(++tape) + ".aws"));
        const std::int32_t rows = listing.RowCount();
        // Runs from -1 to RowCount inclusive, so both out-of-range rows are checked too.
        for (std::int32_t row = -1; row <= rows; ++row) {
            std::int32_t next = -1;
            // Stops at the first tapemark found, because the loop runs only while next is still
            // -1.
            for (std::int32_t r = row + 1; r < rows && next < 0; ++r)
                next = listing.IsTapeMarkRow(r) ? r : -1;
            std::int32_t previous = -1;
            // For row == RowCount the walk starts at the last row.
            for (std::int32_t r = std::min(row, rows) - 1; r >= 0 && previous < 0; --r)
                previous = listing.IsTapeMarkRow(r) ? r : -1;
            EXPECT_EQ(listing.NextTapeMarkRow(row), next) << row << " of " << rows;
            EXPECT_EQ(listing.PreviousTapeMarkRow(row), previous) << row << " of " << rows;
        }
    }
}
