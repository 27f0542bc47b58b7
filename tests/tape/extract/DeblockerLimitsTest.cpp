// What a damaged data set cannot make the deblocker keep: a spanned record
// that grows without end, and a warning text for every one of millions of
// blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tape/extract/Deblocker.h"
#include "tests/builder/RecordBlocking.h"

namespace {

using tapebuild::SegmentBlock;

// Counts the records and bytes it is given, ignores their content, and always accepts.
class CountingSink final : public CRecordSink {
public:
    bool Record(const std::uint8_t*, std::size_t length) override
    {
        ++records;
        bytes += length;
        return true;
    }
    std::uint64_t records = 0;
    std::uint64_t bytes = 0;
};

}  // namespace

TEST(DeblockerLimitsTest, ASpannedRecordPastTheLimitIsAnErrorNamingItsBlock)
{
    CRecordFormat vbs;
    vbs.kind = ERecordKind::Variable;
    vbs.blocked = vbs.spanned = true;
    CDeblocker deblocker(vbs);
    CountingSink sink;
    const std::vector<std::uint8_t> first = SegmentBlock(32000, 1);
    const std::vector<std::uint8_t> middle = SegmentBlock(32000, 3);
    // The second argument is the place, a block number and an image offset, used in messages.
    ASSERT_TRUE(deblocker.Block(first.data(), first.size(), {1, 0}, sink));
    // The same middle segment again and again, as a damaged image repeats it.
    std::int32_t block = 2;
    while (deblocker.Block(middle.data(), middle.size(), {block, block * 32008}, sink))
        ++block;
    // The first segment plus block - 2 middle ones were kept before the failing block. The two
    // checks place the failure at the first segment that would pass kMaxRecordLength.
    const std::size_t kept = 32000 * static_cast<std::size_t>(block - 1);
    EXPECT_LE(kept, CDeblocker::kMaxRecordLength);
    EXPECT_GT(kept + 32000, CDeblocker::kMaxRecordLength);
    EXPECT_EQ(deblocker.Error(), "block " + std::to_string(block) + " (image offset " + std::to_string(block * 32008) +
                                     "), byte 4: the spanned record begun at block 1 (image offset 0), byte 4 grows "
                                     "past 16777216 bytes, more than any record holds");
    // A record that never finished must not reach the sink.
    EXPECT_EQ(sink.records, 0u);
}

// With lrecl 2, each 3-byte block gives one full record and a 1-byte short one, plus a warning at
// byte 2.
TEST(DeblockerLimitsTest, RepeatedWarningsAreCountedNotKept)
{
    CRecordFormat fb;
    fb.kind = ERecordKind::Fixed;
    fb.blocked = true;
    fb.lrecl = 2;
    CDeblocker deblocker(fb);
    CountingSink sink;
    const std::uint8_t block[3] = {1, 2, 3};
    const std::size_t blocks = CDeblocker::kMaxWarnings + 250;
    for (std::size_t i = 0; i < blocks; ++i)
        ASSERT_TRUE(deblocker.Block(block, sizeof block, {static_cast<std::int32_t>(i + 1), 0}, sink));
    // Past kMaxWarnings the texts stop growing. Finish then adds one line counting the 250 that
    // were dropped.
    EXPECT_EQ(deblocker.Warnings().size(), CDeblocker::kMaxWarnings);
    ASSERT_TRUE(deblocker.Finish());
    ASSERT_EQ(deblocker.Warnings().size(), CDeblocker::kMaxWarnings + 1);
    EXPECT_EQ(deblocker.Warnings().front().rfind("block 1 (image offset 0), byte 2: the block of 3 bytes", 0), 0u);
    EXPECT_EQ(deblocker.Warnings().back(), "and 250 more blocks that are not a whole number of records");
    // Two records per block, the short one included.
    EXPECT_EQ(sink.records, 2 * blocks);  // every short record is still kept
}
