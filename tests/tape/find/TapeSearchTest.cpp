// The walk of Find through the blocks of a listed tape: scopes, directions,
// tapemarks, compressed and undecodable blocks, blocks that give no bytes,
// pieces of the image read at once, Cancel.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tape/doc/ParallelInflate.h"
#include "tape/find/TapeSearch.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;
using listingfix::ListingTest;

namespace {

std::vector<std::uint8_t> Of(const std::string& s) { return {s.begin(), s.end()}; }

BlockOptions Stored(Compression compression)
{
    BlockOptions options;
    options.compression = compression;
    return options;
}

class TapeSearchTest : public ListingTest {
protected:
    void SetPattern(const std::string& text) { pattern.Set(Of(text)); }

    // "row:offset", or "not found" / "cancelled".
    std::string Find(std::int32_t row, std::int64_t pos, bool down, EFindScope scope, const CSearchPoll& poll = {})
    {
        CTapeSearch search(Doc(), listing);
        CSearchHit hit;
        switch (search.Search(pattern, row, pos, down, scope, hit, poll)) {
        case ESearchEnd::Found:
            EXPECT_EQ(hit.length, pattern.Length());
            return std::to_string(hit.row) + ":" + std::to_string(hit.offset);
        case ESearchEnd::NotFound: return "not found";
        case ESearchEnd::Cancelled: return "cancelled";
        }
        return "?";
    }

    // Every match of repeated Find Next from the first byte of row 0: each
    // search starts one byte after the start of the last match.
    std::vector<std::string> FindAll(EFindScope scope = EFindScope::Tape)
    {
        CTapeSearch search(Doc(), listing);
        std::vector<std::string> hits;
        CSearchHit hit;
        std::int32_t row = 0;
        std::int64_t pos = 0;
        while (search.Search(pattern, row, pos, true, scope, hit) == ESearchEnd::Found) {
            hits.push_back(std::to_string(hit.row) + ":" + std::to_string(hit.offset));
            row = hit.row;
            pos = hit.offset + 1;
        }
        return hits;
    }

    CBytePattern pattern;
};

using Hits = std::vector<std::string>;

// Rows: 0 "a FOO", 1 "FOO b", 2 tapemark, 3 "c", 4 "FOO", 5 tapemark,
// 6 "FOO d", 7 tapemark.
Image ThreeFiles(Format format = Format::Aws)
{
    TapePlan plan(format);
    plan.BytesBlock(Of("a FOO")).BytesBlock(Of("FOO b")).TapeMark();
    plan.BytesBlock(Of("c")).BytesBlock(Of("FOO")).TapeMark();
    plan.BytesBlock(Of("FOO d")).TapeMark();
    return Build(plan);
}

struct ScopeCase {
    const char* name;
    std::int32_t row;
    std::int64_t pos;
    bool down;
    EFindScope scope;
    const char* expected;
};

void PrintTo(const ScopeCase& c, std::ostream* os) { *os << c.name; }

class ScopeTable : public TapeSearchTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(ScopeTable, Finds)
{
    ASSERT_TRUE(OpenAndList(ThreeFiles()));
    SetPattern("FOO");
    const ScopeCase& c = GetParam();
    EXPECT_EQ(Find(c.row, c.pos, c.down, c.scope), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScopeTable,
    ::testing::Values(
        ScopeCase{"block: in the block", 0, 0, true, EFindScope::Block, "0:2"},
        ScopeCase{"block: past the last match", 0, 3, true, EFindScope::Block, "not found"},
        ScopeCase{"file: next block", 0, 3, true, EFindScope::File, "1:0"},
        ScopeCase{"file: stops at the tapemark", 1, 1, true, EFindScope::File, "not found"},
        ScopeCase{"tape: crosses the tapemark", 1, 1, true, EFindScope::Tape, "4:0"},
        ScopeCase{"file: from file 2 stops at its tapemark", 4, 1, true, EFindScope::File, "not found"},
        ScopeCase{"tape: from file 2 into file 3", 4, 1, true, EFindScope::Tape, "6:0"},
        ScopeCase{"file: from a tapemark row into the next file", 2, 0, true, EFindScope::File, "4:0"},
        ScopeCase{"block: a tapemark row has nothing", 2, 0, true, EFindScope::Block, "not found"},
        ScopeCase{"up: previous block, last match", 4, -1, false, EFindScope::Tape, "1:0"},
        ScopeCase{"up: file stops at the tapemark", 4, -1, false, EFindScope::File, "not found"},
        ScopeCase{"up: from a tapemark row", 5, -1, false, EFindScope::File, "4:0"},
        ScopeCase{"up: ends before the position", 0, 4, false, EFindScope::Block, "0:2"},
        ScopeCase{"up: too early in the block", 0, 3, false, EFindScope::Block, "not found"},
        ScopeCase{"up: first row, first byte", 0, -1, false, EFindScope::Tape, "not found"},
        ScopeCase{"down: last row", 7, 0, true, EFindScope::Tape, "not found"}));

TEST_F(TapeSearchTest, RepeatedFindNextFindsOverlappingMatches)
{
    TapePlan plan(Format::Aws);
    plan.BytesBlock(Of("AAAA")).TapeMark().BytesBlock(Of("xAA"));
    ASSERT_TRUE(OpenAndList(Build(plan)));
    SetPattern("AA");
    EXPECT_EQ(FindAll(), (Hits{"0:0", "0:1", "0:2", "2:1"}));
    EXPECT_EQ(FindAll(EFindScope::File), (Hits{"0:0", "0:1", "0:2"}));
}

TEST_F(TapeSearchTest, FakeTapeBlocksComeThroughTheDocument)
{
    ASSERT_TRUE(OpenAndList(ThreeFiles(Format::Fkt), "tape.fkt"));
    SetPattern("FOO");
    EXPECT_EQ(FindAll(), (Hits{"0:2", "1:0", "4:0", "6:0"}));
}

TEST_F(TapeSearchTest, CompressedBlocksAreSearchedDecompressed)
{
    for (const Compression compression : {Compression::HetZlib, Compression::HetBzip2, Compression::BtZlib}) {
        TapePlan plan(Format::Aws);
        plan.BytesBlock(Of("one FOO"), Stored(compression)).BytesBlock(Of("FOO two"));
        ASSERT_TRUE(OpenAndList(Build(plan), "tape.het"));
        SetPattern("FOO");
        EXPECT_EQ(FindAll(), (Hits{"0:4", "1:0"})) << static_cast<int>(compression);
        EXPECT_FALSE(Doc().HasErrors());
    }
}

// A long downward walk inflates ahead on every core; what it finds, and
// where, is what one core finds.
TEST_F(TapeSearchTest, LongWalkThroughCompressedBlocksFindsEveryMatchInOrder)
{
    TapePlan plan(Format::Aws);
    Hits expected;
    for (int i = 0; i < 300; ++i) {
        const bool match = i == 10 || i == 100 || i == 150 || i == 200 || i == 299;
        std::string text = "block " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7) * 90, '.');
        if (match) {
            expected.push_back(std::to_string(i) + ":" + std::to_string(text.size()));
            text += "FOO";
        }
        const Compression compression =
            i == 150 ? Compression::BtHw : (i % 2 == 0 ? Compression::HetZlib : Compression::HetBzip2);
        plan.BytesBlock(Of(text), Stored(compression));
    }
    ASSERT_TRUE(OpenAndList(Build(plan), "tape.het"));
    Doc().SetErrors(false);
    SetPattern("FOO");
    const auto aheadBefore = Doc().InflationsTakenAhead();
    EXPECT_EQ(FindAll(), expected);
    // The one undecodable block was searched in its stored form and marked.
    EXPECT_TRUE(Doc().HasErrors());
    if (InflateThreadCount(0) > 1) {
        EXPECT_GT(Doc().InflationsTakenAhead(), aheadBefore) << "the walk inflated nothing ahead";
    }
}

TEST_F(TapeSearchTest, UndecodableBlocksAreSearchedInTheirStoredForm)
{
    // A hardware-compressed block cannot be decoded: its stored bytes are
    // what there is to search, and the document is marked damaged.
    TapePlan plan(Format::Aws);
    plan.BytesBlock(Of("xx FOO"), Stored(Compression::BtHw)).TapeMark().BytesBlock(Of("FOO"));
    ASSERT_TRUE(OpenAndList(Build(plan)));
    Doc().SetErrors(false);
    SetPattern("FOO");
    EXPECT_EQ(FindAll(), (Hits{"0:3", "2:0"}));
    EXPECT_TRUE(Doc().HasErrors());
}

TEST_F(TapeSearchTest, BlockJoinedFromChunksIsSearchedAcrossTheirBorder)
{
    TapePlan plan(Format::Aws);
    plan.MaxChunk(100);
    std::vector<std::uint8_t> bytes(250, '.');
    const std::string foo = "FOO";
    std::copy(foo.begin(), foo.end(), bytes.begin() + 98);  // chunk border at 100
    plan.BytesBlock(bytes).BytesBlock(Of("FOO"));
    ASSERT_TRUE(OpenAndList(Build(plan)));
    SetPattern("FOO");
    EXPECT_EQ(FindAll(), (Hits{"0:98", "1:0"}));
}

TEST_F(TapeSearchTest, BlockWithoutBytesEndsTheSearch)
{
    // A block past the size limit cannot be read at all: it gives no bytes.
    settings.dwMaxBlockSize = 100000;
    TapePlan plan(Format::Aws);
    plan.BytesBlock(Of("a")).Block(100001).BytesBlock(Of("FOO"));
    ASSERT_TRUE(OpenAndList(Build(plan)));
    SetPattern("FOO");
    EXPECT_EQ(Find(0, 0, true, EFindScope::Tape), "not found");
    EXPECT_EQ(Find(2, 0, true, EFindScope::Tape), "2:0");
    // Starting on it, the walk goes on to the next block.
    EXPECT_EQ(Find(1, 0, true, EFindScope::Tape), "2:0");
}

TEST_F(TapeSearchTest, PlainBlocksAcrossPiecesOfTheImage)
{
    // 100 blocks of 32,760 bytes: more than three pieces of the image read
    // at once. The text lies in blocks on both sides of piece borders and
    // at both ends of blocks.
    TapePlan plan(Format::Aws);
    std::vector<std::uint8_t> block(32760, ' ');
    std::vector<std::string> expected;
    for (int b = 0; b < 100; ++b) {
        std::vector<std::uint8_t> bytes = block;
        if (b % 7 == 0) {
            const std::size_t at = b % 2 == 0 ? 0 : bytes.size() - 3;
            bytes[at] = 'F';
            bytes[at + 1] = 'O';
            bytes[at + 2] = 'O';
            expected.push_back(std::to_string(b) + ":" + std::to_string(at));
        }
        plan.BytesBlock(bytes);
    }
    ASSERT_TRUE(OpenAndList(Build(plan)));
    SetPattern("FOO");
    EXPECT_EQ(FindAll(), expected);

    // Find Previous all the way up from the end finds them in reverse.
    std::vector<std::string> up;
    CTapeSearch search(Doc(), listing);
    CSearchHit hit;
    std::int32_t row = 99;
    std::int64_t pos = 32760;
    while (search.Search(pattern, row, pos, false, EFindScope::Tape, hit) == ESearchEnd::Found) {
        up.insert(up.begin(), std::to_string(hit.row) + ":" + std::to_string(hit.offset));
        row = hit.row;
        pos = hit.offset - 1;
    }
    EXPECT_EQ(up, expected);
}

TEST_F(TapeSearchTest, TextMatcherWalksEbcdicBlocks)
{
    TapePlan plan(Format::Aws);
    plan.TextBlock("HELLO WORLD").TapeMark().TextBlock("SAY HELLO");
    ASSERT_TRUE(OpenAndList(Build(plan)));
    const CTextMatcher matcher("hello", false, true, {true, 37, 0});
    CTapeSearch search(Doc(), listing);
    CSearchHit hit;
    ASSERT_EQ(search.Search(matcher, 0, 1, true, EFindScope::Tape, hit), ESearchEnd::Found);
    EXPECT_EQ(hit.row, 2);
    EXPECT_EQ(hit.offset, 4);
    EXPECT_EQ(hit.length, 5u);
}

TEST_F(TapeSearchTest, PollCancelsALongWalk)
{
    TapePlan plan(Format::Aws);
    plan.Blocks(3 * CTapeSearch::kPollRows, 10, Fill::Zeros).BytesBlock(Of("FOO"));
    ASSERT_TRUE(OpenAndList(Build(plan)));
    SetPattern("FOO");
    std::vector<std::int32_t> polled;
    EXPECT_EQ(Find(0, 0, true, EFindScope::Tape, [&](std::int32_t row) {
                  polled.push_back(row);
                  return polled.size() < 2;
              }),
              "cancelled");
    EXPECT_EQ(polled, (std::vector<std::int32_t>{CTapeSearch::kPollRows, 2 * CTapeSearch::kPollRows}));
    EXPECT_EQ(Find(0, 0, true, EFindScope::Tape, [](std::int32_t) { return true; }),
              std::to_string(3 * CTapeSearch::kPollRows) + ":0");
}

}  // namespace
