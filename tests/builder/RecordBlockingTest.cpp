// Records in, blocks out: every record format blocks small record sets into
// exactly the blocks an access method would write, and a data set carries its
// layout in the HDR2 label.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/builder/TapeBuilder.h"

using namespace tapebuild;

namespace {

DataRecord Bytes(const std::string& text) { return DataRecord(text.begin(), text.end()); }


struct BlockingCase {
    const char* name;
    RecordLayout layout;
    std::vector<std::string> records;
    std::vector<std::string> blocks;  // spelled
};

void PrintTo(const BlockingCase& c, std::ostream* os) { *os << c.name; }

class BlockingTest : public ::testing::TestWithParam<BlockingCase> {};

TEST_P(BlockingTest, RecordsBecomeTheseBlocks)
{
    const BlockingCase& c = GetParam();
    std::vector<DataRecord> records;
    for (const std::string& r : c.records)
        records.push_back(Bytes(r));
    std::vector<std::vector<std::uint8_t>> expected;
    for (const std::string& b : c.blocks)
        expected.push_back(SpellBlock(b));
    EXPECT_EQ(BlockRecords(c.layout, records), expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, BlockingTest,
    ::testing::Values(
        BlockingCase{"F", {RecordFormat::F, 3, 3}, {"ABC", "DEF"}, {"ABC", "DEF"}},
        BlockingCase{"FB", {RecordFormat::FB, 3, 7}, {"ABC", "DEF", "GHI", "JKL", "MNO"}, {"ABCDEF", "GHIJKL", "MNO"}},
        BlockingCase{"FBS", {RecordFormat::FBS, 2, 6}, {"AB", "CD", "EF", "GH"}, {"ABCDEF", "GH"}},
        BlockingCase{"V", {RecordFormat::V, 10, 20}, {"ABC", "", "DEFGHI"},
                     {"<11,0><7,0>ABC", "<8,0><4,0>", "<14,0><10,0>DEFGHI"}},
        BlockingCase{"VB", {RecordFormat::VB, 10, 20}, {"ABC", "DEFGHI", "J", "KL"},
                     {"<11,0><7,0>ABC", "<19,0><10,0>DEFGHI<5,0>J", "<10,0><6,0>KL"}},
        // Segments: first (1), middle (3), last (2); a whole record (0) that
        // fits; a segment never begins with fewer than five bytes left.
        BlockingCase{"VBS", {RecordFormat::VBS, 100, 14}, {"ABCDEFGHIJKLMNOP", "KL", "", "MNO"},
                     {"<14,0><10,1>ABCDEF", "<14,0><10,3>GHIJKL", "<12,0><8,2>MNOP", "<14,0><6,0>KL<4,0>",
                      "<11,0><7,0>MNO"}},
        BlockingCase{"U", {RecordFormat::U, 0, 10}, {"A", "BCDEFGHIJK"}, {"A", "BCDEFGHIJK"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordBlocking, SpannedSegmentsRejoinToTheRecord)
{
    // A long record spanning many blocks: the segments' bytes in order are the
    // record, and every block is exactly as long as its descriptor says.
    DataRecord record(1000);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(i * 7);
    const auto blocks = BlockRecords({RecordFormat::VBS, 2000, 100}, {record});
    ASSERT_EQ(blocks.size(), 11u);  // 92 data bytes per block
    DataRecord joined;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const auto& block = blocks[b];
        ASSERT_EQ((block[0] << 8) | block[1], static_cast<int>(block.size()));
        ASSERT_EQ((block[4] << 8) | block[5], static_cast<int>(block.size()) - 4);
        EXPECT_EQ(block[6], b == 0 ? 1 : b + 1 == blocks.size() ? 2 : 3) << b;
        joined.insert(joined.end(), block.begin() + 8, block.end());
    }
    EXPECT_EQ(joined, record);
}

TEST(RecordBlocking, RecordsTheLayoutCannotHoldAreRefused)
{
    struct Bad {
        RecordLayout layout;
        std::vector<DataRecord> records;
    };
    const Bad cases[] = {
        {{RecordFormat::FB, 4, 8}, {Bytes("ABCD"), Bytes("ABC")}},  // not LRECL long
        {{RecordFormat::F, 4, 3}, {Bytes("ABCD")}},                 // BLKSIZE below LRECL
        {{RecordFormat::VB, 8, 100}, {Bytes("ABCDE")}},             // longer than LRECL - 4
        {{RecordFormat::V, 100, 12}, {Bytes("ABCDE")}},             // unspanned, does not fit a block
        {{RecordFormat::VB, 100, 40000}, {Bytes("A")}},             // BLKSIZE beyond a descriptor word
        {{RecordFormat::U, 0, 3}, {Bytes("ABCD")}},                 // longer than BLKSIZE
        {{RecordFormat::U, 0, 3}, {Bytes("")}},                     // empty block
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(std::string(RecordFormatName(c.layout.format)));
        EXPECT_THROW((void)BlockRecords(c.layout, c.records), std::invalid_argument);
    }
}

TEST(RecordBlocking, NamesAndLabelLettersOfEveryFormat)
{
    struct Names {
        const char* name;
        char letter;
        char attribute;
    };
    const Names names[] = {{"F", 'F', ' '},  {"FB", 'F', 'B'},  {"FBS", 'F', 'R'}, {"V", 'V', ' '},
                           {"VB", 'V', 'B'}, {"VBS", 'V', 'R'}, {"U", 'U', ' '}};
    for (const Names& n : names) {
        const std::optional<RecordFormat> format = ParseRecordFormat(n.name);
        ASSERT_TRUE(format) << n.name;
        EXPECT_EQ(RecordFormatName(*format), n.name);
        EXPECT_EQ(RecordFormatLetter(*format), n.letter) << n.name;
        EXPECT_EQ(BlockAttribute(*format), n.attribute) << n.name;
    }
    EXPECT_FALSE(ParseRecordFormat("fb"));
    EXPECT_FALSE(ParseRecordFormat("FBA"));
}

TEST(DataSetTest, LabelsDescribeTheLayoutAroundTheBlocks)
{
    TapePlan plan(Format::Aws);
    plan.Ascii().Vol1("VOL001");
    plan.DataSet("PAYROLL.VBS", {RecordFormat::VBS, 32760, 27998}, {Bytes("ONE"), Bytes("TWO")},
                 {.jobName = "PAYJOB"});
    const Image img = Build(plan);
    // VOL1, HDR1, HDR2, tapemark, one data block, tapemark, EOF1, EOF2, tapemark.
    ASSERT_EQ(img.blocks.size(), 6u);
    EXPECT_EQ(img.chunks.size(), 9u);
    const std::string hdr2(img.blocks[2].data.begin(), img.blocks[2].data.end());
    EXPECT_EQ(hdr2.substr(0, 15), "HDR2V2799832760");
    EXPECT_EQ(hdr2.substr(17, 8), "PAYJOB  ");
    EXPECT_EQ(hdr2[38], 'R');
    EXPECT_EQ(img.blocks[3].data, SpellBlock("<18,0><7,0>ONE<7,0>TWO"));
    EXPECT_EQ(img.blocks[3].file, 1);
    const std::string eof1(img.blocks[4].data.begin(), img.blocks[4].data.end());
    EXPECT_EQ(eof1.substr(0, 21), "EOF1PAYROLL.VBS      ");
    EXPECT_EQ(eof1.substr(54, 6), "000001");
    const std::string eof2(img.blocks[5].data.begin(), img.blocks[5].data.end());
    EXPECT_EQ(eof2.substr(0, 15), "EOF2V2799832760");
    EXPECT_EQ(eof2[38], 'R');
}

}  // namespace
