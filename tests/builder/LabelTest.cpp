// Standard label records: identifiers and fields at their offsets, in EBCDIC
// (code page 037) or ASCII.

#include <iconv.h>

#include <gtest/gtest.h>

#include "tests/builder/TapeBuilder.h"

using namespace tapebuild;

namespace {

std::string Field(const std::vector<std::uint8_t>& record, std::size_t at, std::size_t length)
{
    // Copies length bytes from offset at into a string; the caller keeps at + length within the
    // record.
    return std::string(record.begin() + static_cast<std::ptrdiff_t>(at),
                       record.begin() + static_cast<std::ptrdiff_t>(at + length));
}

// EBCDIC back to ASCII through glibc's own IBM037 converter.
std::vector<std::uint8_t> FromCp037(const std::vector<std::uint8_t>& ebcdic)
{
    // Returns an empty vector when the converter cannot be opened or a byte fails to convert,
    // which the callers' size checks then report.
    iconv_t cd = iconv_open("ASCII", "IBM037");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Converts single bytes to single bytes, so the output never outgrows the input; the unused
    // tail is trimmed afterwards.
    std::vector<std::uint8_t> out(ebcdic.size());
    char* in = const_cast<char*>(reinterpret_cast<const char*>(ebcdic.data()));
    char* to = reinterpret_cast<char*>(out.data());
    std::size_t inLeft = ebcdic.size();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

Image LabeledTape(bool ascii)
{
    TapePlan plan(Format::Aws);
    // Block order: VOL1 is 0, HDR1 and HDR2 are 1 and 2, the twelve data blocks 3 to 14, EOF1 and
    // EOF2 15 and 16; tapemarks take no block index.
    plan.Ascii(ascii).Vol1("VOL001", "HALVREN");
    plan.Hdr("PAYROLL.MASTER", {.jobName = "PAYJOB", .stepName = "STEP2"}).TapeMark();
    plan.Blocks(12, 800, Fill::Text).TapeMark();
    plan.Eof("PAYROLL.MASTER").TapeMark().TapeMark();
    return Build(plan);
}

struct LabelExpectation {
    int block;
    const char* id;
    std::size_t at;
    const char* field;
};

class LabelFieldTest : public ::testing::TestWithParam<bool> {};

TEST_P(LabelFieldTest, RecordsHaveTheirFieldsAtStandardOffsets)
{
    const bool ascii = GetParam();
    const Image image = LabeledTape(ascii);
    // The EOF1 count 000012 is the twelve data blocks written since HDR1, whose own count is zero.
    const LabelExpectation expectations[] = {
        {0, "VOL1", 4, "VOL001"},         {0, "VOL1", 41, "HALVREN   "},
        {1, "HDR1", 4, "PAYROLL.MASTER   "}, {1, "HDR1", 21, "VOL001"},
        {1, "HDR1", 54, "000000"},        {2, "HDR2", 17, "PAYJOB  "},
        {2, "HDR2", 26, "STEP2   "},      {15, "EOF1", 4, "PAYROLL.MASTER   "},
        {15, "EOF1", 54, "000012"},       {16, "EOF2", 17, "TAPEJOB "},
    };
    for (const auto& e : expectations) {
        SCOPED_TRACE(std::string(e.id) + " at " + std::to_string(e.at));
        const BlockLayout& block = image.blocks[e.block];
        ASSERT_EQ(block.data.size(), kLabelSize);
        // Each 80-byte label must sit whole in one chunk.
        EXPECT_EQ(image.chunks[block.firstChunk].kind, ckWholeBlock);
        // EBCDIC records are turned back into ASCII so one set of expected text serves both
        // charsets.
        const std::vector<std::uint8_t> text = ascii ? block.data : FromCp037(block.data);
        ASSERT_EQ(text.size(), kLabelSize) << "glibc cannot convert IBM037";
        EXPECT_EQ(Field(text, 0, 4), e.id);
        EXPECT_EQ(Field(text, e.at, std::string(e.field).size()), e.field);
    }
}

INSTANTIATE_TEST_SUITE_P(Charsets, LabelFieldTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ascii" : "Ebcdic"; });

TEST(LabelTest, EbcdicIdentifiersAreTheStandardBytes)
{
    TapePlan plan(Format::Aws);
    plan.Vol1("V").Hdr("X").Eof("X").Eov("X");
    const Image image = Build(plan);
    // One entry per block in the order the plan writes them: VOL1, then two records each for Hdr,
    // Eof and Eov, seven in all.
    const std::vector<std::vector<std::uint8_t>> ids = {
        {0xE5, 0xD6, 0xD3, 0xF1}, {0xC8, 0xC4, 0xD9, 0xF1}, {0xC8, 0xC4, 0xD9, 0xF2}, {0xC5, 0xD6, 0xC6, 0xF1},
        {0xC5, 0xD6, 0xC6, 0xF2}, {0xC5, 0xD6, 0xE5, 0xF1}, {0xC5, 0xD6, 0xE5, 0xF2},
    };
    ASSERT_EQ(image.blocks.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(std::vector<std::uint8_t>(image.blocks[i].data.begin(), image.blocks[i].data.begin() + 4), ids[i]);
}

TEST(LabelTest, LongDataSetNameKeepsItsLast17Characters)
{
    const std::string record = Label1Record("HDR1", "SYS1.VERY.LONG.DATASET.NAME", "V", 1, 0);
    EXPECT_EQ(record.size(), kLabelSize);
    EXPECT_EQ(record.substr(4, 17), "LONG.DATASET.NAME");
}

TEST(LabelTest, RawLabelIsPaddedToEightyBytes)
{
    TapePlan plan(Format::Aws);
    plan.Ascii().Label("UHL1 USER");
    const Image image = Build(plan);
    ASSERT_EQ(image.blocks[0].data.size(), kLabelSize);
    // Ten characters cover the 9-byte text and the first padding blank.
    EXPECT_EQ(Field(image.blocks[0].data, 0, 10), "UHL1 USER ");
    EXPECT_EQ(image.blocks[0].data.back(), ' ');
}

TEST(LabelTest, Cp037MatchesGlibcForPrintableAscii)
{
    std::string ascii;
    // Every printable ASCII character from 0x20 to 0x7E must round-trip through EncodeText and
    // glibc's converter.
    for (int c = 0x20; c <= 0x7E; ++c)
        ascii += static_cast<char>(c);
    const std::vector<std::uint8_t> ebcdic = EncodeText(ascii, Charset::Ebcdic);
    EXPECT_EQ(FromCp037(ebcdic), std::vector<std::uint8_t>(ascii.begin(), ascii.end()));
}

TEST(LabelTest, TextRecordsAreEightyByteLinesInTheChosenCharset)
{
    // 200 bytes are two full 80-byte records and 40 bytes of a third, which still begins with its
    // own 24-character header.
    const std::vector<std::uint8_t> ascii = TextRecords(200, 7, Charset::Ascii);
    ASSERT_EQ(ascii.size(), 200u);
    EXPECT_EQ(Field(ascii, 0, 24), "BLOCK 000007 RECORD 0001");
    EXPECT_EQ(Field(ascii, 80, 24), "BLOCK 000007 RECORD 0002");
    EXPECT_EQ(Field(ascii, 160, 24), "BLOCK 000007 RECORD 0003");
    EXPECT_EQ(FromCp037(TextRecords(200, 7, Charset::Ebcdic)), ascii);
}

}  // namespace
