// Find on a SIMH image: text in a short record, and text that lies in the
// second index entry of a long record, are found in their blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tape/find/TapeSearch.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;
using listingfix::ListingTest;

namespace {

TEST_F(ListingTest, SimhFindMatchesInShortAndLongRecords)
{
    const std::string needle = "NEEDLE-IN-SIMH";
    std::vector<std::uint8_t> longRecord(100000, 0x00);
    std::copy(needle.begin(), needle.end(), longRecord.begin() + 70000);
    std::vector<std::uint8_t> shortRecord(81, 0x20);
    std::copy(needle.begin(), needle.end(), shortRecord.begin() + 3);
    TapePlan plan(Format::Simh);
    plan.BytesBlock(shortRecord).TapeMark().Block(500, Fill::Zeros).BytesBlock(longRecord).TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan), "find.tap"));
    CBytePattern pattern;
    pattern.Set({needle.begin(), needle.end()});
    CTapeSearch search(Doc(), listing);
    std::vector<std::string> hits;
    CSearchHit hit;
    std::int32_t row = 0;
    std::int64_t pos = 0;
    while (search.Search(pattern, row, pos, true, EFindScope::Tape, hit) == ESearchEnd::Found) {
        hits.push_back(std::to_string(hit.row) + ":" + std::to_string(hit.offset));
        row = hit.row;
        pos = hit.offset + 1;
    }
    EXPECT_EQ(hits, (std::vector<std::string>{"0:3", "3:70000"}));
}

}  // namespace
