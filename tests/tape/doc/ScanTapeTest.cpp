/*
 * Tests that COrdavisDoc opens and scans tape images built with TapePlan and Build. The tests
 * cover format detection, the per-chunk index and per-file statistics, damaged or cut tails, the
 * progress display with Cancel, the sentinels past either end, and the accessors. ExpectedStats
 * and ExpectIndexMatches recompute from the builder's chunk layout what the document must hold,
 * for the whole image or only its first kept chunks. The DocTest fixture provides the document,
 * the message sink, the progress log and a temporary directory. Tests clear sink.messages before
 * each open when they count messages.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ErrorCodes.h"
#include "platform/File.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/format/AWS.h"
#include "tape/format/FKT.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/DocFixture.h"

using namespace tapebuild;
using docfix::DocTest;

namespace {

// Each test compares the whole message text, so these strings must match the document's wording
// character for character.
constexpr const char* kUnsupported =
    "Unsupported file format: is neither SIMH format, Flex FakeTape format nor AWS/HET/BusTech format.";
constexpr const char* kInvalidData = "The data is invalid.";
constexpr const char* kAborted =
    "The I/O operation has been aborted because of either a thread exit or an application request.";
constexpr const char* kSharing = "The process cannot access the file because it is being used by another process.";

// Statistics of every physical file as the layout says they must be.
std::vector<CFileStats> ExpectedStats(const Image& img, std::size_t chunkCount)
{
    // files gets one record per physical file; s adds up the file in progress until a tapemark
    // closes it.
    std::vector<CFileStats> files;
    CFileStats s;
    bool lastWasTapeMark = false;
    for (std::size_t i = 0; i < chunkCount; ++i) {
        const ChunkLayout& c = img.chunks[i];
        // Header bytes are counted before the kind is checked, so a tapemark's header belongs to
        // the file it closes. For example, AWS Block(80).TapeMark().TapeMark() gives 86 + 6 for
        // file 0 and 6 for file 1.
        s.m_nTotalBytes += c.headerSize;
        lastWasTapeMark = c.kind == ckTapeMark;
        if (lastWasTapeMark) {
            files.push_back(s);
            s = CFileStats{};
        } else {
            // Only data chunks add data bytes and count as chunks; a tapemark adds its header
            // alone.
            s.m_nTotalBytes += c.dataLength;
            s.m_nDataBytes += c.dataLength;
            s.m_nChunks += 1;
        }
    }
    // A tail that has no closing tapemark still gets a record. With chunkCount 0 this yields one
    // empty record, which is what an empty image must report. No record follows a final tapemark.
    if (!lastWasTapeMark)
        files.push_back(s);
    return files;
}

// Every entry of the document's index against the image's bytes.
void ExpectIndexMatches(COrdavisDoc& doc, const Image& img, std::size_t chunkCount)
{
    // An ASSERT failure here returns only from this helper; the calling test goes on with its next
    // check.
    ASSERT_EQ(doc.GetChunkCount(), static_cast<std::int32_t>(chunkCount));
    for (std::size_t i = 0; i < chunkCount; ++i) {
        const ChunkLayout& c = img.chunks[i];
        const CChunkInfo* info = doc.GetChunk(static_cast<std::int32_t>(i));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_nOffset, static_cast<std::int64_t>(c.offset)) << "chunk " << i;
        EXPECT_EQ(info->m_nFile, c.file) << "chunk " << i;
        EXPECT_EQ(info->ChunkKind(), c.kind) << "chunk " << i;
        EXPECT_EQ(info->m_pHdr->IsFakeTape(), doc.IsFakeTape());
        // Raw header bytes are compared with the image at the chunk's offset, so the index must
        // keep headers as read and not re-encode them.
        EXPECT_EQ(0, std::memcmp(info->m_pHdr->HdrBytes(), img.bytes.data() + c.offset, c.headerSize)) << "chunk " << i;
    }
    // Statistics are derived from the same prefix of chunks, so a trimmed index is checked against
    // trimmed expectations.
    const std::vector<CFileStats> files = ExpectedStats(img, chunkCount);
    ASSERT_EQ(doc.GetFileCount(), static_cast<std::int32_t>(files.size()));
    for (std::size_t f = 0; f < files.size(); ++f)
        EXPECT_EQ(*doc.GetFileStats(static_cast<std::int32_t>(f)), files[f]) << "file " << f;
}

// The labels, blocks of several sizes and fills, and one 700-byte block over the 300-byte chunk
// limit exercise multi-chunk blocks. The tape ends with two tapemarks.
TapePlan MixedTape(Format format)
{
    TapePlan plan(format);
    plan.MaxChunk(300).Vol1("VOL001").Hdr("PAYROLL.MASTER").TapeMark();
    plan.Blocks(5, 80, Fill::Text).Block(700, Fill::Pattern).Blocks(3, 250, Fill::Random).TapeMark();
    plan.Eof("PAYROLL.MASTER").TapeMark().TapeMark();
    return plan;
}

}  // namespace

// ---- formats and the index -------------------------------------------------

class ScanFormatTest : public DocTest, public ::testing::WithParamInterface<Format> {};

TEST_P(ScanFormatTest, IndexAndStatisticsFollowTheImage)
{
    const Image img = Build(MixedTape(GetParam()));
    ASSERT_TRUE(Open(img));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(Doc().IsFakeTape(), IsFakeTape(GetParam()));
    EXPECT_EQ(Doc().GetHdrSize(), HeaderSize(GetParam()));
    EXPECT_FALSE(Doc().HasErrors());
    EXPECT_TRUE(Doc().IsOpen());
    EXPECT_EQ(Doc().GetPathName(), ImagePath());
    ExpectIndexMatches(Doc(), img, img.chunks.size());

    // The scan must report the OR of the flag bytes over every chunk; FakeTape headers have no
    // flags, so it must report zero for them.
    std::uint8_t f1 = 0, f2 = 0;
    for (const ChunkLayout& c : img.chunks) {
        f1 |= c.flags1;
        f2 |= c.flags2;
    }
    EXPECT_EQ(Doc().GetFlags1Seen(), IsFakeTape(GetParam()) ? 0 : f1);
    EXPECT_EQ(Doc().GetFlags2Seen(), IsFakeTape(GetParam()) ? 0 : f2);
}

// gtest allows only letters, digits and underscores in parameter names, so the generator removes
// the dashes from the format names.
INSTANTIATE_TEST_SUITE_P(AllFormats, ScanFormatTest,
                         ::testing::Values(Format::Aws, Format::HetZlib, Format::HetBzip2, Format::BtZlib,
                                           Format::BtHw, Format::Fkt),
                         [](const auto& info) {
                             std::string name(FormatName(info.param));
                             std::erase(name, '-');
                             return name;
                         });

TEST_F(DocTest, HeadersThatBreakTheChainRulesKeepTheirExactBytes)
{
    // A wrong previous length and the ignored spare bit are still valid
    // headers; the index must hand them out byte for byte.
    Image img = Build(TapePlan(Format::Aws).Blocks(3, 100).TapeMark().Block(50));
    img.RebuildHeader(1, 100, 7, 0xB0, 0x00);
    ASSERT_TRUE(Open(img));
    ExpectIndexMatches(Doc(), img, img.chunks.size());
    EXPECT_EQ(Doc().GetChunk(1)->m_pHdr->PrevLen(), 7);
}

TEST_F(DocTest, LowerCaseFakeTapeDigitsAreKept)
{
    Image img = Build(TapePlan(Format::Fkt).Block(0xAB).Block(0x1C).TapeMark());
    // 00AB 001C 00B7 written with lower-case digits.
    img.SetHeaderBytes(1, 0, {'0', '0', 'a', 'b', '0', '0', '1', 'c', '0', '0', 'b', '7'});
    ASSERT_TRUE(Open(img, "tape.fkt"));
    // The byte comparison in ExpectIndexMatches shows that the lower-case digits are stored as
    // read rather than normalised.
    ExpectIndexMatches(Doc(), img, img.chunks.size());
}

TEST_F(DocTest, FormatDetection)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool opens;
        bool fakeTape;
    };
    const Case cases[] = {
        {{0x50, 0x00, 0x00, 0x00}, false, false},  // AWSTAPE, but the header is cut short
        {{'0', '0', '0', 'A'}, false, false},      // unsupported
        {{0x50, 0x00, 0x01, 0x00}, false, false},  // unsupported: first previous length not 0
        {{'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'}, true, true},  // a FakeTape tapemark
        {{0x00, 0x00, 0x00, 0x00, 0x40, 0x00}, true, false},                         // an AWSTAPE tapemark
    };
    for (const Case& c : cases) {
        // Each case gets a fresh document that shares the fixture's sink and progress. The same
        // file name is rewritten each time, so no state carries over.
        COrdavisDoc doc({}, sink, &progress);
        const std::string path = dir.Write("detect", c.bytes);
        sink.messages.clear();
        EXPECT_EQ(doc.OnOpenDocument(path), c.opens);
        if (c.opens) {
            EXPECT_EQ(doc.IsFakeTape(), c.fakeTape);
            // A lone tapemark is exactly one chunk in either format.
            EXPECT_EQ(doc.GetChunkCount(), 1);
            EXPECT_TRUE(sink.messages.empty());
        } else {
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].caption, "  ERROR");
        }
    }
}

// ---- opening missing, unsupported, empty and locked files -------------------

TEST_F(DocTest, MissingFileOrADirectoryIsAnOpenErrorThatSaysWhy)
{
    struct Case {
        std::string path;
        const char* why;
    };
    // dir.Path("") names the temporary directory itself, which must be refused with its own
    // explanation.
    const Case cases[] = {
        {dir.Path("absent.aws"), "The system cannot find the file specified."},
        {dir.Path(""), "The path names a directory, not a tape image file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        sink.messages.clear();
        EXPECT_FALSE(Doc().OnOpenDocument(c.path));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Error);
        EXPECT_EQ(sink.messages[0].caption, "  ERROR");
        // The error text wraps the path in quotes and indents both it and the system message by
        // three spaces.
        EXPECT_EQ(sink.messages[0].text, "An error occurred opening or accessing the file:\n\n   \"" + c.path +
                                             "\"\n\nMessage:\n\n   " + c.why);
        EXPECT_FALSE(Doc().IsOpen());
        EXPECT_TRUE(Doc().HasErrors());
        // The progress display is never opened when the file itself cannot be opened.
        EXPECT_EQ(progress.log.opened, 0);
    }
}

TEST_F(DocTest, UnsupportedFormatsAndTinyFiles)
{
    // Each case is either too short for any header or has a first header no format accepts, and
    // each gets the same unsupported-format text.
    const std::vector<std::vector<std::uint8_t>> cases = {
        {'0', '0', '0', 'A', '0', '0', '0', '0', '0', '0', '0', '0'},
        {0x50, 0x00, 0x01, 0x00, 0xA0, 0x00},
        {0x50},
        {'0', '0'},
        {0x00, 0x00, 0x00},
    };
    for (const auto& bytes : cases) {
        sink.messages.clear();
        // Running through the fixture's Doc(), each failed open must also leave the document
        // closed.
        EXPECT_FALSE(OpenBytes(bytes));
        ASSERT_EQ(sink.messages.size(), 1u) << bytes.size() << " bytes";
        EXPECT_EQ(sink.messages[0].caption, "  ERROR");
        EXPECT_EQ(sink.messages[0].text, ErrorText(kUnsupported));
        EXPECT_FALSE(Doc().IsOpen());
    }
}

TEST_F(DocTest, EmptyFileOpensAsATapeWithoutChunks)
{
    // An empty file is a valid tape; ExpectedStats's rule gives it one empty file record.
    ASSERT_TRUE(OpenBytes({}));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(Doc().GetChunkCount(), 0);
    EXPECT_FALSE(Doc().IsFakeTape());
    ASSERT_EQ(Doc().GetFileCount(), 1);
    EXPECT_EQ(*Doc().GetFileStats(0), CFileStats{});
    EXPECT_FALSE(Doc().HasErrors());
    EXPECT_TRUE(Doc().IsOpen());
    // Unlike an open image with chunks, which reports CanClose true in OpenImageIsHeldUntilClosed,
    // this empty image reports false.
    EXPECT_FALSE(Doc().CanClose());
    // The listing pass still finds the progress display to take down.
    EXPECT_TRUE(Doc().HoldsScanProgress());
}

TEST_F(DocTest, ImageHeldByAnotherHolderCannotBeOpened)
{
    const Image img = Build(TapePlan().Blocks(2, 80).TapeMark());
    const std::string path = dir.Write("held.aws", img);
    platform::File holder;
    // The holder takes the file exclusively first, so the document's open must fail with the
    // sharing text.
    ASSERT_TRUE(holder.OpenExclusive(path, platform::Access::ReadWrite));
    EXPECT_FALSE(Doc().OnOpenDocument(path));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].caption, "  ERROR");
    EXPECT_EQ(sink.messages[0].text,
              "An error occurred opening or accessing the file:\n\n   \"" + path + "\"\n\nMessage:\n\n   " + kSharing);
}

TEST_F(DocTest, OpenImageIsHeldUntilClosed)
{
    const Image img = Build(TapePlan().Blocks(2, 80).TapeMark());
    ASSERT_TRUE(Open(img));
    platform::File fixer;
    // While the document is open it holds the image, so another exclusive open fails until
    // OnFileClose.
    EXPECT_FALSE(fixer.OpenExclusive(ImagePath(), platform::Access::ReadWrite));
    EXPECT_TRUE(Doc().CanClose());
    Doc().OnFileClose();
    EXPECT_FALSE(Doc().IsOpen());
    // Closing empties both the index and the statistics, not only the file handle.
    EXPECT_EQ(Doc().GetChunkCount(), 0);
    EXPECT_EQ(Doc().GetFileCount(), 0);
    EXPECT_TRUE(fixer.OpenExclusive(ImagePath(), platform::Access::ReadWrite));
}

TEST_F(DocTest, DamagedTailAfterCompleteBlockIsTrimmedWithAWarning)
{
    // Block 2 spans three chunks; its last chunk's header is broken.
    Image img = Build(TapePlan().MaxChunk(100).Block(80).TapeMark().Block(100).Block(250).Block(90));
    // With MaxChunk 100 the chunks are 80, tapemark, 100, 100+100+50, 90, so broken is chunk 5,
    // the third piece of the 250-byte block.
    const int broken = img.blocks[2].firstChunk + 2;
    img.InvalidateHeader(broken);
    ASSERT_TRUE(Open(img));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Warning);
    EXPECT_EQ(sink.messages[0].caption, "  *WARNING*");
    EXPECT_EQ(sink.messages[0].text, WarningText());
    EXPECT_TRUE(Doc().HasErrors());
    EXPECT_TRUE(Doc().IsOpen());
    // The begin and middle chunks of the broken block are gone from index and statistics.
    const std::size_t kept = static_cast<std::size_t>(img.blocks[2].firstChunk);
    ExpectIndexMatches(Doc(), img, kept);
    EXPECT_EQ(Doc().GetChunk(static_cast<std::int32_t>(kept) - 1)->ChunkKind(), ckWholeBlock);
    // The scan's flags include those of the damaged header.
    EXPECT_TRUE(Doc().GetFlags1Seen() & 0x04);
}

TEST_F(DocTest, DamagedHeaderWithNothingCompleteBeforeItIsAnError)
{
    // The 250-byte block becomes chunks 0 to 2. Breaking chunk 1 leaves no complete block before
    // it, so kept is 0 and the open fails.
    Image img = Build(TapePlan().MaxChunk(100).Block(250).TapeMark());
    img.InvalidateHeader(1);
    EXPECT_FALSE(Open(img));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Error);
    EXPECT_EQ(sink.messages[0].caption, "  ERROR");
    EXPECT_EQ(sink.messages[0].text, ErrorText(kInvalidData));
    EXPECT_FALSE(Doc().IsOpen());
    EXPECT_EQ(Doc().GetChunkCount(), 0);
    // A failed scan destroys the progress display itself rather than leaving it for a listing.
    EXPECT_EQ(progress.log.destroyed, 1);
    EXPECT_FALSE(Doc().HoldsScanProgress());
}

TEST_F(DocTest, BadHeaderDirectlyAfterATapeMark)
{
    Image img = Build(TapePlan().Blocks(2, 80).TapeMark().Block(80));
    // Chunk 3 is the block right after the tapemark at chunk 2; the index keeps chunks 0 to 2.
    img.InvalidateHeader(3);
    ASSERT_TRUE(Open(img));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].caption, "  *WARNING*");
    ExpectIndexMatches(Doc(), img, 3);
    EXPECT_EQ(Doc().GetFileCount(), 1);  // no record for a file after the tapemark
}

TEST_F(DocTest, BadHeaderInsideTheFirstBlockAfterATapeMark)
{
    Image img = Build(TapePlan().MaxChunk(100).Block(80).TapeMark().Block(150));
    // Here the broken header is the second piece of the 150-byte block. Chunk 2 is dropped, yet
    // file 1 keeps an empty record, unlike in the test just above.
    img.InvalidateHeader(3);
    ASSERT_TRUE(Open(img));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].caption, "  *WARNING*");
    EXPECT_EQ(Doc().GetChunkCount(), 2);
    ASSERT_EQ(Doc().GetFileCount(), 2);
    EXPECT_EQ(*Doc().GetFileStats(1), CFileStats{});
}

TEST_F(DocTest, ImageEndingWithoutTapeMarkOrInsideABlock)
{
    struct Case {
        const char* what;
        TapePlan plan;
        // A nonzero count cuts at the offset of the first dropped chunk, so every header left is
        // whole and no data is cut.
        int dropChunks;  // chunks cut off the end of the image, data and all
    };
    const Case cases[] = {
        {"last block, no tapemark", TapePlan().Blocks(2, 80).TapeMark().Block(90), 0},
        {"ends with a begin chunk", TapePlan().MaxChunk(100).Block(80).TapeMark().Block(250), 2},
        {"ends with a middle chunk", TapePlan().MaxChunk(100).Block(80).TapeMark().Block(250), 1},
        {"two tapemarks", TapePlan().Block(80).TapeMark().TapeMark(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img = Build(c.plan);
        // For "ends with a begin chunk", the chunks are 80, tapemark, 100, 100, 50. Dropping 2
        // keeps 3, and that clean cut after a begin chunk is not damage.
        const std::size_t kept = img.chunks.size() - static_cast<std::size_t>(c.dropChunks);
        if (c.dropChunks > 0)
            img.CutAt(img.chunks[kept].offset);
        sink.messages.clear();
        ASSERT_TRUE(Open(img));
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_FALSE(Doc().HasErrors());
        ExpectIndexMatches(Doc(), img, kept);
    }
}

TEST_F(DocTest, TwoTapeMarksLeaveARecordForTheEmptyFile)
{
    const Image img = Build(TapePlan().Block(80).TapeMark().TapeMark());
    ASSERT_TRUE(Open(img));
    ASSERT_EQ(Doc().GetFileCount(), 2);
    CFileStats empty;
    // File 1 holds only the second tapemark's 6 header bytes, as ExpectedStats counts them.
    empty.m_nTotalBytes = 6;
    EXPECT_EQ(*Doc().GetFileStats(1), empty);
}

// A copy that stopped inside the last block's data: the block stays, the
// tape is damaged and says so, and the statistics count the bytes there are.
TEST_F(DocTest, ImageCutInsideDataOpensWithTheDamagedTailWarning)
{
    Image img = Build(TapePlan().Blocks(3, 200));
    // Only 50 of the third block's 200 data bytes are kept. The data bytes are 200 + 200 + 50 =
    // 450, and with no tapemark the total is the whole file.
    img.CutInsideData(2, 50);
    ASSERT_TRUE(Open(img));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Warning);
    EXPECT_TRUE(Doc().HasErrors());
    EXPECT_EQ(Doc().GetChunkCount(), 3);
    EXPECT_EQ(Doc().CutBlockChunk(), 2);
    EXPECT_EQ(Doc().GetFileStats(0)->m_nTotalBytes, static_cast<std::int64_t>(img.Size()));
    EXPECT_EQ(Doc().GetFileStats(0)->m_nDataBytes, 450);
}

// Every cut of a small image, AWSTAPE and FakeTape: the outcome the chain
// rules predict, and never more than one message.
TEST_F(DocTest, TruncationSweep)
{
    for (Format format : {Format::Aws, Format::Fkt}) {
        TapePlan plan(format);
        // For AWS, MaxChunk(40) splits the 90-byte block into 40, 40 and 10. The FakeTape plan is
        // rebuilt without that limit.
        plan.MaxChunk(40).Block(30).Block(90).TapeMark().Block(10).TapeMark().TapeMark();
        if (format == Format::Fkt)
            plan = TapePlan(format).Block(30).Block(90).TapeMark().Block(10).TapeMark().TapeMark();
        const Image full = Build(plan);
        for (std::size_t cut = 0; cut <= full.Size(); ++cut) {
            SCOPED_TRACE(std::string(FormatName(format)) + " cut at " + std::to_string(cut));
            Image img = full;
            img.CutAt(cut);
            // What the scan must see: whole headers before the cut, a short one at it.
            std::size_t read = 0;
            bool shortHeader = false;
            for (const ChunkLayout& c : full.chunks) {
                if (c.offset >= cut)
                    break;
                if (c.offset + c.headerSize > cut) {
                    shortHeader = true;
                    break;
                }
                ++read;
            }
            // A whole last header whose data the cut shortened.
            const bool dataCut = !shortHeader && read > 0 && full.chunks[read - 1].EndOffset() > cut;
            const bool damaged = shortHeader || dataCut;
            std::size_t kept = read;
            // After a short header, or after cut data in a chunk that does not end its block, kept
            // walks back to just after the last chunk that ends a block. For example, in AWS chunk
            // 1 runs from 36 to 82, so a cut at 50 shortens its data and kept falls back to 1.
            if (shortHeader || (dataCut && !EndsBlock(full.chunks[read - 1].kind))) {
                while (kept > 0 && !EndsBlock(full.chunks[kept - 1].kind))
                    --kept;
            }
            sink.messages.clear();
            const bool opened = Open(img, format == Format::Fkt ? "cut.fkt" : "cut.aws");
            // Cuts of 1 to 3 bytes are too short for detection and fail as unsupported. A cut at 0
            // is an empty image and opens.
            if (cut > 0 && cut < 4) {
                EXPECT_FALSE(opened);
                continue;
            }
            // For example, an AWS cut at 5 leaves a short first header, so read and kept are both
            // 0 and the open fails with the invalid-data text.
            if (damaged && kept == 0) {
                EXPECT_FALSE(opened);
                ASSERT_EQ(sink.messages.size(), 1u);
                EXPECT_EQ(sink.messages[0].text, ErrorText(kInvalidData));
                continue;
            }
            ASSERT_TRUE(opened);
            // A damaged tail that still keeps something opens with exactly one warning.
            EXPECT_EQ(sink.messages.size(), damaged ? 1u : 0u);
            EXPECT_EQ(Doc().HasErrors(), damaged);
            EXPECT_EQ(Doc().GetChunkCount(), static_cast<std::int32_t>(kept));
            for (std::size_t i = 0; i < kept; ++i)
                EXPECT_EQ(Doc().GetChunk(static_cast<std::int32_t>(i))->m_nOffset,
                          static_cast<std::int64_t>(full.chunks[i].offset));
        }
    }
}

// ---- progress and Cancel ---------------------------------------------------------

TEST_F(DocTest, ProgressShowsThePathAndStaysOpenForTheListing)
{
    const Image img = Build(TapePlan().Blocks(300, 80).TapeMark());
    ASSERT_TRUE(Open(img));
    ASSERT_EQ(progress.log.opened, 1);
    EXPECT_EQ(progress.log.captions.front(), "Reading: " + ImagePath());
    ASSERT_FALSE(progress.log.positions.empty());
    // The last reported position is 100, and the two checks below require positions that only rise
    // and never repeat.
    EXPECT_EQ(progress.log.positions.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.log.positions.begin(), progress.log.positions.end()));
    // Each percentage is reported once.
    EXPECT_EQ(std::adjacent_find(progress.log.positions.begin(), progress.log.positions.end()),
              progress.log.positions.end());
    // A successful open leaves the display up for the listing pass that follows.
    EXPECT_EQ(progress.log.destroyed, 0);
    // The pass that goes on with the open takes the display over, once.
    std::unique_ptr<CProgressJob> job = Doc().TakeScanProgress();
    ASSERT_NE(job, nullptr);
    EXPECT_FALSE(Doc().HoldsScanProgress());
    EXPECT_EQ(Doc().TakeScanProgress(), nullptr);
    // Destroying the window and deleting the job are logged separately, and each must happen
    // exactly once.
    job->DestroyWindow();
    job.reset();
    EXPECT_EQ(progress.log.destroyed, 1);
    EXPECT_EQ(progress.log.deleted, 1);
}

TEST_F(DocTest, ProgressIsNotAskedForEveryChunk)
{
    // 200,000 chunks: at most one poll per percent plus one per 65,536 chunks.
    std::vector<std::uint8_t> bytes;
    // This is the 6-byte tapemark from FormatDetection repeated, so every chunk closes a file and
    // there are 200,000 files.
    bytes.reserve(200000 * 6);
    for (int i = 0; i < 200000; ++i)
        bytes.insert(bytes.end(), {0x00, 0x00, 0x00, 0x00, 0x40, 0x00});
    ASSERT_TRUE(OpenBytes(bytes));
    EXPECT_EQ(Doc().GetChunkCount(), 200000);
    EXPECT_EQ(Doc().GetFileCount(), 200000);
    EXPECT_GE(progress.log.polls, 100);
    // The upper bound is 101 + 200000 / 65536 + 1, that is 101 + 3 + 1 = 105 polls.
    EXPECT_LE(progress.log.polls, 101 + 200000 / 65536 + 1);
}

TEST_F(DocTest, CancelDuringTheScanFailsTheOpenAndReleasesTheImage)
{
    const Image img = Build(TapePlan().Blocks(500, 80).TapeMark().Blocks(500, 80));
    progress.log.cancelAtPoll = 20;
    EXPECT_FALSE(Open(img));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].caption, "  ERROR");
    EXPECT_EQ(sink.messages[0].text, ErrorText(kAborted));
    EXPECT_FALSE(Doc().IsOpen());
    EXPECT_EQ(progress.log.polls, 20);
    EXPECT_EQ(progress.log.destroyed, 1);
    EXPECT_EQ(progress.log.deleted, 1);
    EXPECT_FALSE(Doc().HoldsScanProgress());
    platform::File again;
    // After a cancelled open the image is released, so an exclusive open succeeds.
    EXPECT_TRUE(again.OpenExclusive(ImagePath(), platform::Access::ReadWrite));
}

TEST_F(DocTest, ReopeningReplacesAProgressDisplayLeftOpen)
{
    const Image img = Build(TapePlan().Blocks(3, 80).TapeMark());
    ASSERT_TRUE(Open(img));
    ASSERT_TRUE(Open(img));
    // The second open must tear down the display left by the first before it creates its own.
    EXPECT_EQ(progress.log.opened, 2);
    EXPECT_EQ(progress.log.destroyed, 1);
    EXPECT_EQ(progress.log.deleted, 1);
}

// ---- the sentinel and the accessors -------------------------------------------------

TEST_F(DocTest, SentinelsAtBothEnds)
{
    for (Format format : {Format::Aws, Format::Fkt}) {
        SCOPED_TRACE(FormatName(format));
        TapePlan plan(format);
        if (format == Format::Aws)
            plan.MaxChunk(100).Block(80).TapeMark().Block(250, Fill::Pattern, {Compression::None, 0, true});
        else
            plan.Block(80).TapeMark().Block(250);
        Image img = Build(plan);
        std::size_t kept = img.chunks.size();
        if (format == Format::Aws) {
            // The AWS chunks are 80, tapemark, 100, 100, 50. Cutting at chunk 4 leaves the tape
            // ending on chunk 3, a middle chunk.
            --kept;  // end on the middle chunk
            img.CutAt(img.chunks[kept].offset);
        }
        ASSERT_TRUE(Open(img, format == Format::Fkt ? "s.fkt" : "s.aws"));
        const ChunkLayout& last = img.chunks[kept - 1];

        // Index -1 returns an all-zero AWS-style sentinel of invalid kind at offset 0.
        const CChunkInfo* before = Doc().GetChunk(-1);
        EXPECT_EQ(before->m_nOffset, 0);
        EXPECT_EQ(before->m_nFile, 0);
        EXPECT_FALSE(before->m_pHdr->IsFakeTape());
        EXPECT_EQ(before->ChunkKind(), ckInvalid);
        const std::uint8_t zeros[6] = {};
        EXPECT_EQ(0, std::memcmp(before->m_pHdr->HdrBytes(), zeros, 6));

        // One past the last kept chunk, the sentinel sits at that chunk's end offset. Its previous
        // length is that chunk's data length and its current length is 0.
        const CChunkInfo* after = Doc().GetChunk(static_cast<std::int32_t>(kept));
        EXPECT_EQ(after->m_nOffset, static_cast<std::int64_t>(last.EndOffset()));
        EXPECT_EQ(after->m_nFile, last.file);
        EXPECT_FALSE(after->m_pHdr->IsFakeTape());
        EXPECT_EQ(after->ChunkKind(), ckInvalid);
        EXPECT_EQ(after->m_pHdr->CurLen(), 0);
        EXPECT_EQ(after->m_pHdr->PrevLen(), last.dataLength);
        // A middle chunk with the spare bit: (0x10 & 0x5F) | 0x20; a FakeTape
        // whole block: its flags (0) unchanged.
        EXPECT_EQ(after->m_pHdr->Flags1(), format == Format::Aws ? 0x30 : 0x00);
        // Any index past the end returns a sentinel at the same offset.
        EXPECT_EQ(Doc().GetChunk(1000)->m_nOffset, after->m_nOffset);

        CChunkInfo copy;
        // An out-of-range CopyChunk returns false but still fills copy with the sentinel.
        EXPECT_FALSE(Doc().CopyChunk(static_cast<std::int32_t>(kept), copy));
        EXPECT_EQ(copy.m_nOffset, static_cast<std::int64_t>(last.EndOffset()));
        EXPECT_TRUE(Doc().CopyChunk(0, copy));
        EXPECT_EQ(copy.m_pHdr->IsFakeTape(), format == Format::Fkt);
        EXPECT_EQ(copy.m_pHdr->CurLen(), 80);
    }
}

TEST_F(DocTest, WholeBlockSentinelKeepsTheLastFlags)
{
    const Image img = Build(TapePlan(Format::HetZlib).Blocks(2, 300, Fill::Text));
    ASSERT_TRUE(Open(img, "z.het"));
    // Chunk 2 is one past the two blocks, because the plan has no tapemark.
    const CChunkInfo* after = Doc().GetChunk(2);
    EXPECT_EQ(after->m_pHdr->Flags1(), 0xA1);
    EXPECT_EQ(after->m_pHdr->PrevLen(), img.chunks[1].dataLength);
}

TEST_F(DocTest, ChunkPointersSurviveTheNextFewRequests)
{
    const Image img = Build(TapePlan().Blocks(10, 80).TapeMark());
    ASSERT_TRUE(Open(img));
    const CChunkInfo* first = Doc().GetChunk(0);
    const CChunkInfo* tapeMark = Doc().GetChunk(10);
    // Together with the two pointers above, this loop makes kChunkSlots requests in all. Both
    // earlier pointers must still read correctly afterwards.
    for (int i = 1; i < COrdavisDoc::kChunkSlots - 1; ++i)
        (void)Doc().GetChunk(i);
    EXPECT_EQ(first->m_nOffset, 0);
    EXPECT_EQ(tapeMark->ChunkKind(), ckTapeMark);
    // Each of the ten chunks takes 80 data bytes plus a 6-byte header, so the tapemark starts at
    // 860.
    EXPECT_EQ(tapeMark->m_nOffset, 10 * 86);
}

TEST_F(DocTest, FileStatsAccessors)
{
    const Image img = Build(TapePlan().Blocks(2, 80).TapeMark().Block(80));
    ASSERT_TRUE(Open(img));
    // The image has two files, so -1 and 2 are out of range and return no value.
    EXPECT_FALSE(Doc().GetFileStats(-1).has_value());
    EXPECT_FALSE(Doc().GetFileStats(2).has_value());
    CFileStats s;
    s.m_strLabel1 = "HDR1";
    s.m_nBlockBytes = 160;
    // SetFileStats refuses an out-of-range index and replaces the record only when the index is
    // valid.
    EXPECT_FALSE(Doc().SetFileStats(2, s));
    EXPECT_TRUE(Doc().SetFileStats(0, s));
    EXPECT_EQ(*Doc().GetFileStats(0), s);
    Doc().SetErrors(true);
    EXPECT_TRUE(Doc().HasErrors());
    Doc().SetErrors(false);
    EXPECT_FALSE(Doc().HasErrors());
}

TEST_F(DocTest, DeleteContentsEmptiesTheDocument)
{
    // Hardware-compressed blocks cannot be decoded: the first read says so,
    // once per image.
    const Image img = Build(TapePlan(Format::BtHw).Blocks(2, 80).TapeMark());
    ASSERT_TRUE(Open(img));
    // The hardware-compressed blocks set bits in the second flag byte.
    EXPECT_NE(Doc().GetFlags2Seen(), 0);
    Doc().SetVolumeLabel("VOL1VOL001");
    (void)Doc().GetBlockSize(0);
    ASSERT_EQ(sink.messages.size(), 1u);
    // After one block read has produced the one message, DeleteContents clears the index, the
    // statistics, the flags, the volume label and the remembered notice.
    Doc().DeleteContents();
    EXPECT_FALSE(Doc().IsOpen());
    EXPECT_TRUE(Doc().GetVolumeLabel().empty());
    EXPECT_EQ(Doc().GetFlags1Seen(), 0);
    EXPECT_EQ(Doc().GetFlags2Seen(), 0);
    EXPECT_EQ(Doc().GetChunkCount(), 0);
    EXPECT_EQ(Doc().GetFileCount(), 0);
    // The image scanned again without opening: the message was forgotten
    // with the contents, so it comes once more.
    ASSERT_TRUE(Doc().ScanTape(ImagePath()));
    (void)Doc().GetBlockSize(0);
    EXPECT_EQ(sink.messages.size(), 2u);
}

// An image whose listing runs out of memory is given up as a failed open is:
// the error box with the system's text, the image let go, nothing kept.
TEST_F(DocTest, AbandonedOpenTellsTheUserAndLetsTheImageGo)
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Block(100).TapeMark().Block(50).TapeMark();
    ASSERT_TRUE(Open(tapebuild::Build(plan)));
    // AbandonOpen after a successful open shows the system's error text and clears everything, the
    // path included.
    Doc().AbandonOpen(platform::kErrorNotEnoughMemory);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].caption, "  ERROR");
    EXPECT_EQ(sink.messages[0].text,
              ErrorText("Not enough memory resources are available to process this command."));
    EXPECT_FALSE(Doc().IsOpen());
    EXPECT_EQ(Doc().GetChunkCount(), 0);
    EXPECT_EQ(Doc().GetFileCount(), 0);
    EXPECT_EQ(Doc().GetPathName(), "");
    // Let go: the image can be held by another program again.
    platform::File other;
    EXPECT_TRUE(other.OpenExclusive(ImagePath(), platform::Access::Read));
}
