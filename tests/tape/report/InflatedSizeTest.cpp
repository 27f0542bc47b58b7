// The listing pass against images of compressed blocks that inflate
// manyfold: repeated stored bytes are inflated once and give the results
// inflating each block alone gives, Cancel is polled within a bounded amount
// of inflating, and the details of one row inflate no other block.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tape/format/AWS.h"
#include "tape/report/BlockDetails.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;

namespace {

class InflatedSizeTest : public listingfix::ListingTest {
protected:
    // What GetBlockData gives for every block row of a fresh document of the
    // same image: the results without any remembered size.
    struct Outcome {
        bool ok;
        std::uint32_t size;
    };
    std::vector<Outcome> InflateEachAlone(std::vector<std::string>* messages)
    {
        docfix::RecordingSink aloneSink;
        COrdavisDoc alone(settings, aloneSink, nullptr);
        EXPECT_TRUE(alone.OnOpenDocument(Copy()));
        std::vector<Outcome> outcomes;
        for (std::int32_t row = 0; row < listing.RowCount(); ++row) {
            if (listing.IsTapeMarkRow(row))
                continue;
            const std::uint8_t *raw, *data;
            std::uint32_t rawLen, dataLen;
            const bool ok = alone.GetBlockData(listing.RowChunk(row), raw, rawLen, data, dataLen);
            outcomes.push_back({ok, dataLen});
        }
        for (const auto& m : aloneSink.messages)
            messages->push_back(m.text);
        return outcomes;
    }
    // A copy of the listed image, which its document holds exclusively.
    std::string Copy()
    {
        const std::string copy = dir.Path("copy.het");
        std::filesystem::copy_file(ImagePath(), copy, std::filesystem::copy_options::overwrite_existing);
        return copy;
    }
};

std::vector<std::uint8_t> Same(std::size_t size, std::uint8_t byte) { return std::vector<std::uint8_t>(size, byte); }

}  // namespace

TEST_F(InflatedSizeTest, RepeatedBlocksGiveTheResultsOfInflatingEachAlone)
{
    TapePlan plan(Format::HetZlib);
    const BlockOptions split{.maxChunk = 20};
    plan.BytesBlock(Same(65536, 0))             // 0: A
        .BytesBlock(Same(65536, 0))             // 1: A again
        .BytesBlock(Same(65536, 0))             // 2: A's bytes flagged bzip2 below: fails
        .BytesBlock(Same(65536, 0))             // 3: A again, after the failure
        .BytesBlock(Same(65536, 7))             // 4: corrupted below
        .BytesBlock(Same(65536, 7))             // 5: the same corrupted bytes
        .BytesBlock(Same(100000, 9), split)     // 6: over several chunks
        .BytesBlock(Same(100000, 9), split)     // 7: the same
        .Blocks(2, 800, Fill::Random)           // 8, 9: gain nothing by inflating
        .Block(4000, Fill::Zeros, {.compression = Compression::BtHw})  // 10: cannot be inflated here
        .TapeMark()
        .BytesBlock(Same(65536, 0))             // 11: A as the first block of a file
        .BytesBlock(Same(65536, 7))             // 12: the corrupted bytes, uncorrupted
        .TapeMark();
    Image image = Build(plan);
    image.CorruptCompressedData(4).CorruptCompressedData(5);
    const ChunkLayout& second = image.chunks[static_cast<std::size_t>(image.blocks[2].firstChunk)];
    image.SetHeaderBytes(image.blocks[2].firstChunk, 4, {static_cast<std::uint8_t>((second.flags1 & ~FLAGS1_ZLIB) | FLAGS1_BZIP2)});
    ASSERT_TRUE(OpenAndList(image, "tape.het"));

    std::vector<std::string> aloneMessages;
    const std::vector<Outcome> alone = InflateEachAlone(&aloneMessages);
    ASSERT_EQ(alone.size(), 13u);
    std::vector<Outcome> listed;
    std::int64_t listedBytes = 0;
    for (std::int32_t row = 0; row < listing.RowCount(); ++row) {
        if (!listing.IsTapeMarkRow(row)) {
            listed.push_back({!listing.IsErrorRow(row), static_cast<std::uint32_t>(listing.BlockSize(row))});
            listedBytes += listing.BlockSize(row);
        }
    }
    std::int64_t aloneBytes = 0;
    for (std::size_t i = 0; i < alone.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_EQ(listed[i].ok, alone[i].ok);
        // An error row shows no size; a failed inflation has none either.
        EXPECT_EQ(listed[i].size, alone[i].ok ? alone[i].size : 0u);
        aloneBytes += alone[i].size;
    }
    EXPECT_FALSE(alone[2].ok);
    EXPECT_FALSE(alone[4].ok);
    EXPECT_FALSE(alone[5].ok);
    EXPECT_FALSE(alone[10].ok);
    EXPECT_TRUE(alone[12].ok);
    EXPECT_EQ(Doc().GetFileStats(0)->m_nBlockBytes + Doc().GetFileStats(1)->m_nBlockBytes, aloneBytes);
    EXPECT_EQ(listedBytes, aloneBytes);
    EXPECT_TRUE(Doc().HasErrors());

    // The same messages, and the listing's one warning after them.
    std::vector<std::string> messages;
    for (const auto& m : sink.messages)
        messages.push_back(m.text);
    aloneMessages.push_back(CBlockListing::kDecompressionWarning);
    EXPECT_EQ(messages, aloneMessages);

    // Inflated: A, its bzip2-flagged copy, the corrupted bytes, the split
    // block, the two random blocks (too small a gain to remember) and the
    // uncorrupted block 12; every repeat of a remembered block is spared.
    EXPECT_EQ(Doc().InflationCount(), 7u);
}

// A tape whose slow blocks lie inside one percentage of the pass: only the
// work they do can make the pass poll between them.
TEST_F(InflatedSizeTest, CancelIsPolledWithinBoundedInflatingAndStopsTheWork)
{
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    constexpr int kSlowBlocks = 20;
    TapePlan plan(Format::HetZlib);
    const BlockOptions stored{.compression = Compression::None};
    plan.Blocks(10000, 10, Fill::Pattern, stored);
    for (int k = 0; k < kSlowBlocks; ++k)
        plan.BytesBlock(Same(kBlock, static_cast<std::uint8_t>(k + 1)));
    plan.Blocks(10000, 10, Fill::Pattern, stored);
    const Image image = Build(plan);
    const std::string path = dir.Write("slow.het", image.bytes);

    // Inflated bytes at every poll of the listing pass; Cancel at the first
    // poll that sees cancelAtBytes inflated (0: never), its index in cancelledAt.
    auto listWithPolls = [&](std::uint64_t cancelAtBytes, std::vector<std::uint64_t>& atPolls,
                             std::size_t* cancelledAt = nullptr) {
        docfix::RecordingProgressFactory factory;
        COrdavisDoc doc(settings, sink, &factory);
        EXPECT_TRUE(doc.OnOpenDocument(path));
        factory.log.onPoll = [&] {
            atPolls.push_back(doc.InflatedBytes());
            if (cancelAtBytes != 0 && factory.log.cancelAtPoll == 0 && atPolls.back() >= cancelAtBytes) {
                factory.log.cancelAtPoll = factory.log.polls;  // this poll reports Cancel
                *cancelledAt = atPolls.size() - 1;
            }
        };
        CBlockListing pass;
        pass.Populate(doc);
        atPolls.push_back(doc.InflatedBytes());  // the end of the pass
        return pass.WasCancelled();
    };

    // The pass also polls once enough time has gone by since the last poll,
    // which on a busy machine may come before the inflated bytes call for a
    // poll: every pass keeps within the bound, and one of up to twenty passes shows
    // the bytes alone spacing the polls (the slow blocks did share a percentage).
    std::vector<std::uint64_t> atPolls;
    std::uint64_t widest = 0;
    for (int pass = 0; pass < 20 && widest < CBlockListing::kInflatedBytesPerPoll; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        atPolls.clear();
        ASSERT_FALSE(listWithPolls(0, atPolls));
        ASSERT_EQ(atPolls.back(), kSlowBlocks * kBlock);
        widest = 0;
        for (std::size_t i = 1; i < atPolls.size(); ++i)
            widest = std::max(widest, atPolls[i] - atPolls[i - 1]);
        EXPECT_LE(widest, CBlockListing::kInflatedBytesPerPoll + kBlock);
    }
    EXPECT_GE(widest, CBlockListing::kInflatedBytesPerPoll);

    // Cancel at a poll among the slow blocks (the first to see half their
    // bytes, wherever the clock put the polls): no poll and no inflating after it.
    std::vector<std::uint64_t> cancelled;
    std::size_t cancelledAt = 0;
    EXPECT_TRUE(listWithPolls(kSlowBlocks * kBlock / 2, cancelled, &cancelledAt));
    ASSERT_EQ(cancelled.size(), cancelledAt + 2);
    EXPECT_EQ(cancelled.back(), cancelled[cancelledAt]);
    EXPECT_LT(cancelled.back(), kSlowBlocks * kBlock);
}

// For every kind of row, the report of one row from a pass that measured no
// block equals the report from the full pass, and only the row's own block
// is inflated, once.
TEST_F(InflatedSizeTest, DetailsOfOneRowInflateNoOtherBlock)
{
    TapePlan plan(Format::HetBzip2);
    plan.BytesBlock(Same(300000, 1))
        .BytesBlock(Same(5000, 2))
        .TapeMark()
        .BytesBlock(Same(5000, 3))
        .BytesBlock(Same(5000, 4))
        .Block(80, Fill::Text, {.compression = Compression::None})
        .TapeMark();
    Image image = Build(plan);
    image.CorruptCompressedData(3);
    ASSERT_TRUE(OpenAndList(image, "tape.het"));
    const CLocale locale = listingfix::TestLocale();

    struct Case {
        std::int32_t row;
        std::uint64_t inflations;
        bool error;
    };
    for (const Case c : {Case{0, 1, false}, Case{1, 1, false}, Case{2, 0, false}, Case{3, 1, false}, Case{4, 1, true},
                         Case{5, 0, false}, Case{6, 0, false}}) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        const std::string full =
            BlockDetailsText(Doc(), listing, c.row, LoadedBlockLength(Doc(), listing.RowChunk(c.row)), locale, locale);

        docfix::RecordingSink oneSink;
        COrdavisDoc one(settings, oneSink, nullptr);
        const std::string copy = Copy();
        ASSERT_TRUE(one.OnOpenDocument(copy));
        CBlockListing rows;
        rows.Populate(one, CBlockListing::EMeasure::HeadersOnly);
        EXPECT_EQ(one.InflationCount(), 0u);
        EXPECT_EQ(rows.MeasureRow(one, c.row), !c.error);
        const std::uint32_t length = LoadedBlockLength(one, rows.RowChunk(c.row));
        // The same report but for the path it begins with.
        EXPECT_EQ(BlockDetailsText(one, rows, c.row, length, locale, locale).substr(copy.size()),
                  full.substr(ImagePath().size()));
        EXPECT_EQ(one.InflationCount(), c.inflations);
        EXPECT_EQ(one.HasErrors(), c.error);
        EXPECT_EQ(oneSink.messages.size(), c.error ? 1u : 0u);
    }
}
