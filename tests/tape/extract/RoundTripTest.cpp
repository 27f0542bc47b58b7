// Records in through the tape builder, records, lines and bytes out through
// extraction: every record format, on every tape format, in every code page.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/builder/TapeBuilder.h"
#include "tests/tape/extract/ExtractFixture.h"

using namespace tapebuild;
using namespace extractfix;

namespace {

// Pairs a record layout with two switches for Texts: allowsEmpty adds an empty record, and
// allowsLong adds a 253-character record. U is the only layout without an empty record, and only
// VBS and U take the long one.
struct Layout {
    RecordLayout layout;
    bool allowsEmpty;  // an empty record
    bool allowsLong;   // a record longer than a block
};

// Lets gtest print a layout as, for example, "VB 300/120" in failure messages instead of a byte
// dump.
void PrintTo(const Layout& l, std::ostream* os)
{
    *os << RecordFormatName(l.layout.format) << ' ' << l.layout.recordLength << '/' << l.layout.blockLength;
}

// number picks the labels (ASCII only for 1252), the blank used for padding and the code page used
// for text extraction; iconvName is the name Encode converts the texts with.
struct CodePage {
    int number;
    const char* iconvName;
};

void PrintTo(const CodePage& c, std::ostream* os) { *os << "cp" << c.number; }

// The block lengths make records meet blocks in different ways: FB holds five 40-byte records per
// 200-byte block, VB has blocks shorter than the 300-byte maximum record, and VBS has 64-byte
// blocks, so longer records must be spanned.
const Layout kLayouts[] = {
    {{RecordFormat::F, 40, 40}, true, false},    {{RecordFormat::FB, 40, 200}, true, false},
    {{RecordFormat::FBS, 40, 120}, true, false}, {{RecordFormat::V, 300, 308}, true, false},
    {{RecordFormat::VB, 300, 120}, true, false}, {{RecordFormat::VBS, 300, 64}, true, true},
    {{RecordFormat::U, 0, 300}, false, true},
};
// glibc has no 924; it is 1047 apart from eight characters the texts avoid.
const CodePage kCodePages[] = {{1252, "CP1252"}, {37, "IBM037"}, {500, "IBM500"}, {1047, "IBM1047"}, {924, "IBM1047"}};
// Crossed with the seven layouts and five code pages, this gives 175 cases.
const Format kTapeFormats[] = {Format::Aws, Format::HetZlib, Format::HetBzip2, Format::BtZlib, Format::Fkt};

// Texts include non-ASCII letters, trailing blanks and brackets, which the EBCDIC pages place
// differently, then twelve records of growing length from "record 0" to "record 11" with eleven
// dashes. For fixed layouts each encoded text must fit in the 40-byte record length.
std::vector<std::string> Texts(const Layout& layout)
{
    std::vector<std::string> texts = {"Grüße aus Köln", "café ¢ £ § µ ± ÿ", "trailing blanks   ", "{[<NUMBERS 0123456789>]}"};
    if (layout.allowsEmpty)
        texts.push_back("");
    if (layout.allowsLong)
        texts.push_back(std::string(250, 'x') + "END");
    for (int i = 0; i < 12; ++i)
        texts.push_back("record " + std::to_string(i) + std::string(static_cast<std::size_t>(i), '-'));
    return texts;
}

using Param = std::tuple<Layout, CodePage, Format>;

class RoundTripTest : public ExtractTest, public ::testing::WithParamInterface<Param> {};

TEST_P(RoundTripTest, RecordsLinesAndBytesComeBackAsWritten)
{
    const auto& [layout, codePage, tapeFormat] = GetParam();
    // Only fixed records are padded, with the code page's blank: 0x20 in 1252 and 0x40 in the
    // EBCDIC pages.
    const bool fixed = layout.layout.format == RecordFormat::F || layout.layout.format == RecordFormat::FB ||
                       layout.layout.format == RecordFormat::FBS;
    const std::uint8_t blank = codePage.number == 1252 ? 0x20 : 0x40;

    std::vector<DataRecord> records;
    std::string lines;
    std::string strippedLines;
    std::string recordBytes;
    for (const std::string& text : Texts(layout)) {
        DataRecord record = Encode(text, codePage.iconvName);
        // For example, "record 0" encodes to 8 bytes, so it gets 32 blanks to reach 40. In Text
        // mode those blanks come back as spaces, so the expected line carries the same number of
        // spaces.
        const std::size_t padding = fixed ? layout.layout.recordLength - record.size() : 0;
        record.resize(record.size() + padding, blank);
        records.push_back(record);
        recordBytes.append(record.begin(), record.end());
        lines += text + std::string(padding, ' ') + "\n";
        // find_last_not_of returns npos on an all-blank or empty text, and npos + 1 wraps to 0, so
        // the line is empty. "trailing blanks   " becomes "trailing blanks".
        strippedLines += text.substr(0, text.find_last_not_of(' ') + 1) + "\n";
    }

    TapePlan plan(tapeFormat);
    // The VOL1 and the data set's labels place the data set as file 2, after its header label
    // file.
    plan.Ascii(codePage.number == 1252).Vol1("VOL001");
    plan.DataSet("ROUND.TRIP", layout.layout, records);
    const Image image = Build(plan);
    OpenTape(image);
    const CTapeFile* file = files.ByDataSet("ROUND.TRIP");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->number, 2);

    // block.file counts from zero, so file index 1 is the data file that Extract numbers 2. Raw
    // mode must return exactly the concatenated block bytes.
    std::string blocks;
    for (const BlockLayout& block : image.blocks)
        if (block.file == 1)
            blocks.append(block.data.begin(), block.data.end());
    // Extract keeps the outcome of its last call in the fixture's result, so each check below
    // reads the call just before it.
    EXPECT_EQ(Extract(2, {.mode = EExtractMode::Raw}), blocks);
    EXPECT_TRUE(result.ok) << result.error;

    EXPECT_EQ(Extract(2, {.mode = EExtractMode::Records}), recordBytes);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.records, records.size());

    // The code page the labels suggest is the one the data is in.
    const int byLabels = ResolveTextCodePage(0, files, codePage.number == 1252 ? 1047 : codePage.number);
    EXPECT_EQ(byLabels, codePage.number);
    EXPECT_EQ(Extract(2, {.mode = EExtractMode::Text, .codePage = byLabels}), lines);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(Extract(2, {.mode = EExtractMode::Text, .codePage = byLabels, .stripTrailingBlanks = true}),
              strippedLines);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.warnings.empty());
}

// Builds names such as "VB_cp37_" plus the tape format name. Hyphens are removed because gtest
// parameter names may hold only letters, digits and underscores.
std::string Name(const ::testing::TestParamInfo<Param>& info)
{
    const auto& [layout, codePage, tapeFormat] = info.param;
    std::string format(FormatName(tapeFormat));
    std::erase(format, '-');
    return std::string(RecordFormatName(layout.layout.format)) + "_cp" + std::to_string(codePage.number) + "_" +
           format;
}

INSTANTIATE_TEST_SUITE_P(Everything, RoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::ValuesIn(kCodePages),
                                            ::testing::ValuesIn(kTapeFormats)),
                         Name);

// Only the first file is compared. The three 100-byte blocks after the tape mark must not leak
// into its stream, and result.records counts blocks in Raw mode.
TEST_F(ExtractTest, RawBytesAreTheBlocksWhateverTheirMix)
{
    // Plain one-chunk blocks go out in runs of up to a megabyte; small ones
    // are moved together, large ones written where they were read. Blocks
    // of several chunks, compressed ones, ones with an odd flag or previous
    // length, and the file's end must each take their place in the stream.
    for (const Format format : {Format::Aws, Format::HetZlib}) {
        SCOPED_TRACE(FormatName(format));
        TapePlan plan(format);
        plan.Blocks(5, 80).Block(70000, Fill::Random).Blocks(60, 27920, Fill::Text).Block(100, Fill::Random, {.spareFlag = true});
        plan.Block(5000, Fill::Random, {.oddPrevLen = true}).Blocks(2, 3000).Block(300, Fill::Text, {.compression = Compression::HetZlib});
        plan.Blocks(3, 65535, Fill::Random).Block(1).Blocks(40, 4096).Blocks(3, 4095).TapeMark();
        plan.Blocks(3, 100).TapeMark();
        const Image image = Build(plan);
        OpenTape(image);

        std::string blocks;
        std::uint64_t count = 0;
        for (const BlockLayout& block : image.blocks) {
            // File index 0 is the file that Extract numbers 1.
            if (block.file == 0) {
                blocks.append(block.data.begin(), block.data.end());
                ++count;
            }
        }
        EXPECT_EQ(Extract(1, {.mode = EExtractMode::Raw}), blocks);
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.records, count);
        EXPECT_EQ(result.bytesWritten, blocks.size());
    }
}

// "REC" plus one digit plus six X's makes each record 10 bytes. Seven of them in 30-byte blocks
// fill blocks of 3, 3 and 1 records, which gives the three lines expected without a format.
TEST_F(ExtractTest, GivenFormatOverridesTheLabelAndUnlabeledTapesNeedOne)
{
    // An unlabeled tape of FB 10 records in 30-byte blocks.
    std::vector<DataRecord> records;
    std::string expected;
    for (int i = 0; i < 7; ++i) {
        const std::string text = "REC" + std::to_string(i) + "XXXXXX";
        records.push_back(ToBytes(text));
        expected += text + "\n";
    }
    OpenTape(Build(TapePlan().Ascii().Records({RecordFormat::FB, 10, 30}, records).TapeMark()));
    ASSERT_EQ(files.Files().size(), 1u);
    EXPECT_FALSE(files.IsLabeled());
    // The unlabeled ASCII tape resolves to 1252 even though 924 is passed.
    EXPECT_EQ(ResolveTextCodePage(0, files, 924), 1252);
    // Without a format each block is one line.
    const std::string blocks = Extract(1, {.mode = EExtractMode::Text, .codePage = 1252});
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), '\n'), 3);
    CExtractOptions options{.mode = EExtractMode::Text, .codePage = 1252};
    // The fields are kind, blocked, spanned, record length and block length: fixed 10-byte records
    // in 30-byte blocks, not spanned. With this format, each record becomes one line.
    options.recordFormat = CRecordFormat{ERecordKind::Fixed, true, false, 10, 30};
    EXPECT_EQ(Extract(1, options), expected);
    EXPECT_EQ(result.records, 7u);
}

}  // namespace
