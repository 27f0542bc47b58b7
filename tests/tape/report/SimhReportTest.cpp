// The block list, Block Details, Tape Summary of a SIMH image: a record is one row whatever its length.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tape/report/BlockDetails.h"
#include "tape/report/TapeSummary.h"
#include "tests/tape/report/ListingFixture.h"

namespace {

using listingfix::ListingTest;
using tapebuild::Build;
using tapebuild::Fill;
using tapebuild::Format;
using tapebuild::TapePlan;

// Records of 65535, 65536 and 2,097,152 bytes each list as a single row, and the class-8 record
// opens file 2 as an ordinary row.
TEST_F(ListingTest, SimhRecordsAreOneRowEach)
{
    TapePlan plan(Format::Simh);
    // The 1-byte record after the first tape mark carries record class 8.
    plan.Block(81).Block(65535).Block(65536, Fill::Random).Block(2097152).TapeMark().Block(1, Fill::Zeros, {.recordClass = 8});
    plan.TapeMark().TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan), "image.tap"));
    const std::vector<std::string> want = {
        "File: 1|Block: 1|81 bytes",        "File: 1|Block: 2|65,535 bytes", "File: 1|Block: 3|65,536 bytes",
        "File: 1|Block: 4|2,097,152 bytes", "**TM**",                      "File: 2|Block: 1|1 bytes",
        "**TM**",                           "**TM**"};
    const std::vector<std::string> rows = RowTexts();
    ASSERT_EQ(rows.size(), want.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // "**TM**" only marks the place of a tape mark in want; such rows are checked with
        // IsTapeMarkRow, not by their text.
        if (want[i] != "**TM**")
            EXPECT_EQ(rows[i], want[i]) << "row " << i;
        else
            EXPECT_TRUE(listing.IsTapeMarkRow(static_cast<std::int32_t>(i))) << "row " << i;
    }
    // The class-8 record does not count as a document error.
    EXPECT_FALSE(Doc().HasErrors());
}

TEST_F(ListingTest, SimhSummaryAndDetailsNameTheFormat)
{
    TapePlan plan(Format::Simh);
    plan.Block(80, Fill::Text).Block(11, Fill::Random, {.recordClass = 8}).TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan), "image.tap"));
    const std::string summary = TapeSummaryText(Doc(), listing, listingfix::TestLocale());
    EXPECT_NE(summary.find("Tape Summary for SIMH file:"), std::string::npos) << summary;
    // Row 1 is the 11-byte class-8 record; its loaded length is passed on to BlockDetailsText.
    const std::uint32_t length = LoadedBlockLength(Doc(), listing.RowChunk(1));
    const std::string details = BlockDetailsText(Doc(), listing, 1, length, listingfix::TestLocale());
    EXPECT_NE(details.find(" -- SIMH Record --"), std::string::npos) << details;
    // The class is printed with a note that it has the error flag set.
    EXPECT_NE(details.find("Class:    8 (error flag set)"), std::string::npos) << details;
    EXPECT_NE(details.find("Len: 11 bytes"), std::string::npos) << details;
}

}  // namespace
