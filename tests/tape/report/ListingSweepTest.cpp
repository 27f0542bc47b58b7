// Damaged images swept byte by byte: every cut of a small tape lists a prefix
// of the whole tape's rows, and the reports come out for every one of them.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fuzz/ListingRun.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;
using listingfix::ListingTest;

namespace {

Image SmallLabeledTape()
{
    BlockOptions split;
    split.maxChunk = 1000;
    split.compression = Compression::None;
    TapePlan plan(Format::HetZlib);
    plan.Ascii().Vol1("SWEEP1").Hdr("SWEEP.DATA").TapeMark().Blocks(2, 300, Fill::Text).Block(3000, Fill::Text, split)
        .TapeMark().Eof("SWEEP.DATA").TapeMark().TapeMark();
    return Build(plan);
}

// "File: 1|Block: 4|(error)" for "File: 1|Block: 4|3,000 bytes".
std::string AsError(const std::string& row) { return row.substr(0, row.rfind('|') + 1) + "(error)"; }

}  // namespace

TEST_F(ListingTest, EveryCutListsAPrefixOfTheWholeTape)
{
    const Image image = SmallLabeledTape();
    ASSERT_TRUE(OpenAndList(image, "whole.het"));
    const std::vector<std::string> whole = RowTexts();
    ASSERT_EQ(whole.size(), 12u);

    for (std::size_t cut = 1; cut < image.bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::vector<std::uint8_t> bytes(image.bytes.begin(), image.bytes.begin() + static_cast<long>(cut));
        if (!OpenAndList(bytes, "cut.het")) {
            // Only a cut inside the first header leaves nothing complete.
            EXPECT_LT(cut, image.chunks[1].offset);
            continue;
        }
        const std::vector<std::string> rows = RowTexts();
        ASSERT_LE(rows.size(), whole.size());
        for (std::size_t i = 0; i + 1 < rows.size(); ++i)
            EXPECT_EQ(rows[i], whole[i]);
        // A cut inside the data of a block's last chunk keeps that block,
        // as "(error)", and so does a chain that ends between two chunks of
        // a block; any other cut keeps only complete blocks.
        const bool blockCut = std::any_of(image.chunks.begin(), image.chunks.end(), [&](const ChunkLayout& c) {
            const bool endsBlock = c.kind == ckWholeBlock || c.kind == ckBlockEnd;
            return (endsBlock && c.DataOffset() <= cut && cut < c.EndOffset()) || (!endsBlock && c.kind != ckTapeMark &&
                                                                                     cut == c.EndOffset());
        });
        if (!rows.empty()) {
            const std::string& same = whole[rows.size() - 1];
            EXPECT_EQ(rows.back(), blockCut ? AsError(same) : same);
        }
        EXPECT_EQ(RunListingOnBytes(bytes.data(), bytes.size(), dir.Path("")), static_cast<std::int32_t>(rows.size()));
    }
}

TEST_F(ListingTest, TinyAndOddFilesNeitherCrashNorList)
{
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {}, {0x00}, {0x50, 0x00}, {0x50, 0x00, 0x00}, {'0', '0', '0'}, {0x00, 0x00, 0x00, 0x00},
        {0x00, 0x00, 0x00, 0x00, 0x40, 0x00},  // one tapemark
        {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'},  // one FakeTape tapemark
    };
    const std::int32_t expectedRows[] = {0, 0, 0, 0, 0, 0, 1, 1};
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(RunListingOnBytes(inputs[i].data(), inputs[i].size(), dir.Path("")), expectedRows[i]) << i;
}
