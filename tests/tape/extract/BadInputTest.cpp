// Damaged data sets: every error names the block and the byte where it arose,
// and the extraction leaves no output behind; a short fixed record is kept
// and reported.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/builder/TapeBuilder.h"
#include "tests/tape/extract/ExtractFixture.h"

using namespace tapebuild;
using namespace extractfix;

namespace {


// One damaged variable-format data set: its record format name and lrecl, and its blocks in
// SpellBlock notation. It also gives the 1-based block and the byte offset the error must name,
// and a fragment of the error text.
struct BadCase {
    const char* name;
    const char* recfm;
    std::uint32_t lrecl;
    // In the cases each <n,m> item takes 4 bytes. For example, "<30,0><8,0>ABCD" is 12 bytes,
    // which the BdwDisagrees message confirms.
    std::vector<std::string> blocks;  // spelled
    int badBlock;                     // 1-based
    std::size_t badByte;
    const char* what;
};

// gtest prints the case by name instead of dumping its fields.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadBlockTest : public ExtractTest, public ::testing::WithParamInterface<BadCase> {};

// The case's blocks become one AWS file, which is extracted as records. The error must start with
// the block, offset and byte, and must contain the fragment. The earlier "out" must survive byte
// for byte.
TEST_P(BadBlockTest, ErrorNamesBlockAndByteAndNothingIsWritten)
{
    const BadCase& c = GetParam();
    TapePlan plan(Format::Aws);
    plan.Ascii();
    for (const std::string& block : c.blocks)
        plan.BytesBlock(SpellBlock(block));
    plan.TapeMark();
    const Image image = Build(plan);
    OpenTape(image);
    CExtractOptions options{.mode = EExtractMode::Records};
    options.recordFormat = ::ParseRecordFormat(c.recfm);
    options.recordFormat->lrecl = c.lrecl;
    const std::string before = "an earlier extraction";
    dir.Write("out", ToBytes(before));
    const CTapeFile* file = files.ByNumber(1);
    ASSERT_NE(file, nullptr);
    result = ExtractToFile(Doc(), *file, options, OutPath(), nullptr);
    EXPECT_FALSE(result.ok);
    // The place uses the image offset of the bad block's first chunk, taken from where the builder
    // wrote it.
    const std::int64_t offset = static_cast<std::int64_t>(image.chunks[image.blocks[c.badBlock - 1].firstChunk].offset);
    const std::string place = "block " + std::to_string(c.badBlock) + " (image offset " + std::to_string(offset) +
                              "), byte " + std::to_string(c.badByte) + ": ";
    EXPECT_EQ(result.error.substr(0, place.size()), place) << result.error;
    EXPECT_NE(result.error.find(c.what), std::string::npos) << result.error;
    EXPECT_EQ(ReadFileText(OutPath()), before);
    // Only the earlier output and the image remain, so no temporary file is left behind.
    EXPECT_EQ(DirectoryEntries(dir.Path("")), (std::vector<std::string>{"out", "tape.aws"}));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, BadBlockTest,
    ::testing::Values(
        BadCase{"RdwPastBlock", "VB", 100, {"<11,0><7,0>ABC", "<16,0><4,0><20,0>ABCD"}, 2, 8, "past the end of the block"},
        BadCase{"RdwBelowFour", "VB", 100, {"<14,0><6,0>AB<2,0>"}, 1, 10, "less than its own 4"},
        BadCase{"RdwCutOff", "V", 100, {"<10,0><4,0>AB"}, 1, 8, "cut off by the end of the block"},
        BadCase{"BdwDisagrees", "VB", 100, {"<30,0><8,0>ABCD"}, 1, 0, "gives 30 bytes, but the block has 12"},
        BadCase{"NoRoomForBdw", "V", 100, {"<11,0><7,0>ABC", "AB"}, 2, 0, "too short for a block descriptor word"},
        BadCase{"SpannedUnfinished", "VBS", 100, {"<11,0><7,0>ABC", "<10,0><6,1>AB"}, 2, 4, "no last segment"},
        BadCase{"SegmentWithoutFirst", "VBS", 100, {"<10,0><6,3>AB"}, 1, 4, "first segment is missing"},
        BadCase{"NewRecordInsideSpanned", "VBS", 100, {"<10,0><6,1>AB", "<10,0><6,0>CD"}, 2, 4,
                "spanned record begun at block 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Blocks of 8 and 6 bytes with 4-byte records give ABCD, EFGH, IJKL and a 2-byte MN. Text mode
// ends each record with a newline.
TEST_F(ExtractTest, ShortFixedRecordIsKeptAndReported)
{
    OpenTape(Build(TapePlan().Ascii().BytesBlock(ToBytes("ABCDEFGH")).BytesBlock(ToBytes("IJKLMN")).TapeMark()));
    CExtractOptions options{.mode = EExtractMode::Text, .codePage = 1252};
    options.recordFormat = CRecordFormat{ERecordKind::Fixed, true, false, 4, 8};
    EXPECT_EQ(Extract(1, options), "ABCD\nEFGH\nIJKL\nMN\n");
    EXPECT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.warnings.size(), 1u);
    // Block 2 starts at offset 14: the 6-byte header of block 1 plus its 8 data bytes.
    const std::string offset = std::to_string(6 + 8);
    EXPECT_EQ(result.warnings[0], "block 2 (image offset " + offset +
                                      "), byte 4: the block of 6 bytes is not a whole number of 4-byte records; "
                                      "the short record of 2 bytes is kept");
}

// Without keepGoing, the corrupt second block fails the whole file and nothing is read back.
TEST_F(ExtractTest, UndecodableBlockStopsUnlessAskedToKeepGoing)
{
    Image image = Build(TapePlan(Format::HetZlib).Block(300, Fill::Text).Block(400, Fill::Text).TapeMark());
    image.CorruptCompressedData(1);
    OpenTape(image);
    EXPECT_EQ(Extract(1, {}), "");
    EXPECT_FALSE(result.ok);
    // Each block here is one chunk, so chunk 1 is block 2.
    const std::string place = "block 2 (image offset " + std::to_string(image.chunks[1].offset) + "), byte 0: ";
    EXPECT_EQ(result.error, place + "the block cannot be decompressed");

    // With keepGoing, block 2 goes out as its stored compressed bytes after block 1's data, and
    // the failure becomes a warning at the same place.
    const std::string kept = Extract(1, {.keepGoing = true});
    EXPECT_TRUE(result.ok) << result.error;
    std::string stored(image.blocks[1].stored.begin(), image.blocks[1].stored.end());
    stored.replace(0, 2, "\xFF\xFF");  // as CorruptCompressedData left it
    EXPECT_EQ(kept, std::string(image.blocks[0].data.begin(), image.blocks[0].data.end()) + stored);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].substr(0, place.size()), place);
}

// Block 3 is 250 bytes. With 100-byte chunks it is stored as 100, 100 and 50. A cut 40 bytes into
// the first chunk leaves 6 + 40 = 46 bytes, and a cut 3 bytes into the second header leaves 6 +
// 100 + 3 = 109.
TEST_F(ExtractTest, ImageThatEndsInsideABlockIsAnError)
{
    enum class Where { FirstChunkData, SecondChunkHeader, PlainBlockData };
    struct Cut {
        Where where;
        std::size_t byte;
        const char* what;
    };
    // A plain one-chunk block cut short is read in one go with the blocks
    // before it: those go out, the cut one is reported. The first chunk of a
    // block cut in its data is dropped when the image opens, as a cut header
    // after it is.
    const Cut cuts[] = {{Where::FirstChunkData, 0, "the image ends inside this block (46 bytes of it are there)"},
                        {Where::SecondChunkHeader, 0, "the image ends inside this block (109 bytes of it are there)"},
                        {Where::PlainBlockData, 40, "the image ends inside this block"}};
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(static_cast<int>(cut.where));
        const bool plain = cut.where == Where::PlainBlockData;
        // A maximum chunk of 65535 keeps block 3 in one chunk, so the plain cut names byte 40 of
        // its data.
        Image image = Build(TapePlan().Ascii().MaxChunk(plain ? 65535 : 100).Block(80).Block(90).Block(250));
        const int first = image.blocks[2].firstChunk;
        if (cut.where == Where::SecondChunkHeader)
            image.CutInsideHeader(first + 1, 3);  // keeps 6 + 100 + 3 bytes of the block
        else
            image.CutInsideData(first, 40);
        OpenTape(image);
        // There is no tape mark, so all three blocks, the cut one too, form file 1.
        ASSERT_EQ(files.Files().size(), 1u);
        EXPECT_EQ(Extract(1, {}), "");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, "block 3 (image offset " + std::to_string(image.chunks[first].offset) + "), byte " +
                                    std::to_string(cut.byte) + ": " + cut.what);
        // Extract removes the output first, so a failure leaves no file at all.
        EXPECT_FALSE(std::filesystem::exists(OutPath()));
    }
}

}  // namespace
