// Which file is which: list numbers, data set names (repeated ones by #K),
// the data files of a tape, and safe names for a folder.

#include <gtest/gtest.h>

#include "tests/builder/TapeBuilder.h"
#include "tests/tape/extract/ExtractFixture.h"

using namespace tapebuild;
using namespace extractfix;

namespace {

// Two distinct records per tag, for example "A-1" and "A-2", so each data set's content can be
// told apart.
std::vector<DataRecord> Records(const std::string& tag)
{
    return {ToBytes(tag + "-1"), ToBytes(tag + "-2")};
}

TEST_F(ExtractTest, FilesAreNumberedAsTheListNumbersThemAndNamedByTheirLabels)
{
    const RecordLayout vb{RecordFormat::VB, 100, 200};
    TapePlan plan(Format::HetZlib);
    plan.Vol1("VOL001");
    plan.DataSet("PAY.MASTER", vb, Records("A"));
    // A name with path parts checks that OutputFileName yields a plain name, which is
    // "_._etc_passwd" here.
    plan.DataSet("../etc/passwd", vb, Records("B"));
    // The repeated name is reached as occurrence 2, and its own HDR2 gives it FB 4/8.
    plan.DataSet("PAY.MASTER", {RecordFormat::FB, 4, 8}, {ToBytes("C--1"), ToBytes("C--2")});
    plan.TapeMark();  // an empty file: no number
    OpenTape(Build(plan));

    // Label file, data, label file, ... as "File: 1" to "File: 9".
    ASSERT_EQ(files.Files().size(), 9u);
    EXPECT_TRUE(files.IsLabeled());
    EXPECT_TRUE(files.HasEbcdicLabels());
    const std::vector<const CTapeFile*> data = files.DataFiles();
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0]->number, 2);
    EXPECT_EQ(data[1]->number, 5);
    EXPECT_EQ(data[2]->number, 8);
    EXPECT_TRUE(files.ByNumber(1)->isLabelFile);
    EXPECT_EQ(files.ByNumber(10), nullptr);
    EXPECT_EQ(files.ByNumber(0), nullptr);

    EXPECT_EQ(files.ByDataSet("PAY.MASTER"), data[0]);
    EXPECT_EQ(files.ByDataSet("PAY.MASTER", 2), data[2]);
    // Blanks around the asked name are ignored.
    EXPECT_EQ(files.ByDataSet("  PAY.MASTER "), data[0]);
    // Only two files carry this name, so occurrence 3 finds nothing.
    EXPECT_EQ(files.ByDataSet("PAY.MASTER", 3), nullptr);
    EXPECT_EQ(files.ByDataSet("NOT.THERE"), nullptr);

    // Each data file has the format of its own HDR2.
    EXPECT_EQ(RecordFormatName(*data[0]->LabelFormat()), "VB");
    EXPECT_EQ(data[2]->LabelFormat()->lrecl, 4u);
    EXPECT_EQ(Extract(8, {.mode = EExtractMode::Records}), "C--1C--2");

    EXPECT_EQ(OutputFileName(*data[0], ".txt"), "PAY.MASTER.txt");
    EXPECT_EQ(OutputFileName(*data[1], ""), "_._etc_passwd");
}

TEST_F(ExtractTest, UnlabeledFilesAreNumbered)
{
    // Two tape marks end the first file, and the next one holds a 50-byte and a 60-byte block.
    // Default options return their 110 bytes as two records.
    OpenTape(Build(TapePlan().Block(100).TapeMark().TapeMark().Block(50).Block(60).TapeMark()));
    ASSERT_EQ(files.Files().size(), 2u);
    EXPECT_FALSE(files.IsLabeled());
    ASSERT_EQ(files.DataFiles().size(), 2u);
    // Unlabeled files are named by their number in four digits.
    EXPECT_EQ(OutputFileName(*files.DataFiles()[1], ".bin"), "FILE0002.bin");
    EXPECT_EQ(Extract(2, {}).size(), 110u);
    EXPECT_EQ(result.records, 2u);
}

TEST(DataSetChoiceTest, NameAndOccurrence)
{
    struct Case {
        const char* text;
        bool valid;
        const char* name;
        int k;
    };
    // The last '#' separates the occurrence, so "A#B#2" keeps "A#B" as the name. The occurrence
    // must be a positive number and the name must not be empty.
    const Case cases[] = {{"PAY.MASTER", true, "PAY.MASTER", 1}, {"PAY.MASTER#3", true, "PAY.MASTER", 3},
                          {"A#B#2", true, "A#B", 2},             {"PAY#0", false, "", 0},
                          {"PAY#", false, "", 0},                {"PAY#x", false, "", 0},
                          {"#2", false, "", 0},                  {"", false, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<CDataSetChoice> choice = ParseDataSetChoice(c.text);
        ASSERT_EQ(choice.has_value(), c.valid);
        if (choice) {
            EXPECT_EQ(choice->name, c.name);
            EXPECT_EQ(choice->k, c.k);
        }
    }
}

TEST(RecordFormatTest, NamesAndLabels)
{
    // Every name parses and prints back unchanged, and parsing ignores case, as "vbs" shows.
    for (const char* name : {"F", "FB", "FBS", "FS", "V", "VB", "VBS", "VS", "U"})
        EXPECT_EQ(RecordFormatName(*::ParseRecordFormat(name)), name);
    EXPECT_EQ(RecordFormatName(*::ParseRecordFormat("vbs")), "VBS");
    for (const char* bad : {"", "X", "FX", "UB", "VSB", "FBB"})
        EXPECT_FALSE(::ParseRecordFormat(bad)) << bad;

    // Record format 'V' with block attribute 'R' reads as variable, blocked and spanned, with the
    // HDR2 record and block lengths.
    const std::optional<CRecordFormat> vbs = RecordFormatFromLabel(PadRecord(Label2Record("HDR2", {
        .recordFormat = 'V', .blockAttribute = 'R', .blockLength = 27998, .recordLength = 32760})));
    ASSERT_TRUE(vbs);
    EXPECT_EQ(*vbs, (CRecordFormat{ERecordKind::Variable, true, true, 32760, 27998}));
    // A label text trimmed before the block attribute: unblocked.
    EXPECT_EQ(RecordFormatFromLabel("HDR2F0008000080"), (CRecordFormat{ERecordKind::Fixed, false, false, 80, 80}));
    // Only HDR2 labels are read, a non-digit in the length fields rejects the label, and so does a
    // fixed format of length zero.
    EXPECT_FALSE(RecordFormatFromLabel("HDR1F0008000080"));
    EXPECT_FALSE(RecordFormatFromLabel("HDR2F00080000x0"));
    EXPECT_FALSE(RecordFormatFromLabel("HDR2F0008000000"));  // fixed records of no length
}

}  // namespace
