// Extraction from SIMH images: a labeled data set's records, and raw blocks
// of records longer than one index entry, come back as written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/builder/TapeBuilder.h"
#include "tests/tape/extract/ExtractFixture.h"

using namespace tapebuild;
using namespace extractfix;

namespace {

TEST_F(ExtractTest, SimhDataSetsAndLongRecordsComeBackAsWritten)
{
    std::vector<DataRecord> records;
    std::string recordBytes;
    for (int i = 0; i < 30; ++i) {
        // Lengths are 1 + (i * 7 % 200), so they run from 1 to 197 and then wrap, with i = 29
        // giving 4. Bytes cycle through the nine values starting at 0xC1.
        DataRecord record(static_cast<std::size_t>(1 + i * 7 % 200), static_cast<std::uint8_t>(0xC1 + i % 9));
        recordBytes.append(record.begin(), record.end());
        records.push_back(std::move(record));
    }
    TapePlan plan(Format::Simh);
    plan.Vol1("SIMH01").DataSet("SIMH.DATA", {RecordFormat::VB, 300, 333}, records);
    // These blocks form the fourth file, after the header labels, the data and the trailer labels.
    // It is zero-based file 3 and Extract number 4, and it holds a 2 MiB block.
    plan.Block(65536, Fill::Random).Block(2097152, Fill::Pattern).Block(3, Fill::Random).TapeMark().TapeMark();
    const Image image = Build(plan);
    OpenTape(image, "tape.tap");
    ASSERT_NE(files.ByDataSet("SIMH.DATA"), nullptr);
    EXPECT_EQ(Extract(2, {.mode = EExtractMode::Records}), recordBytes);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.records, records.size());

    std::string raw;
    for (const BlockLayout& block : image.blocks)
        if (block.file == 3)
            raw.append(block.data.begin(), block.data.end());
    // Guards the builder's output before the extraction is compared with it.
    ASSERT_EQ(raw.size(), 65536u + 2097152u + 3u);
    EXPECT_EQ(Extract(4, {.mode = EExtractMode::Raw}), raw);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.records, 3u);
}

}  // namespace
