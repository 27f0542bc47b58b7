// Blocks compressed on several threads come back in the order they were put,
// each as the one-call functions compress it, or plain where compressing
// does not make it smaller; a failure to write stops the pipeline cleanly.

#include <gtest/gtest.h>

#include <stdexcept>

#include "tape/convert/OrderedCompressor.h"
#include "tape/write/BlockCompressor.h"
#include "utility/Decompress.h"

using tapewrite::Compression;

namespace {

// Holds what the sink saw for one item, copied out so it can be checked after the compressor is
// gone. tag is the number put with the item, and it is how order is checked.
struct Delivered {
    bool tapeMark;
    std::vector<std::uint8_t> stored;
    Compression compression;
    std::int64_t tag;
};

// Blocks of every kind a batch meets: text, runs of equal blocks, noise
// that does not compress, empty ones, blocks larger than a batch, and
// tapemarks between them.
std::vector<std::vector<std::uint8_t>> Blocks()
{
    std::vector<std::vector<std::uint8_t>> blocks;
    // The 700 blocks cycle through seven kinds by i % 7. A tapemark follows every ninth block, so
    // marks fall after blocks of every kind.
    for (int i = 0; i < 700; ++i) {
        std::vector<std::uint8_t> block;
        switch (i % 7) {
        // The length 100 + i makes text blocks differ in size. For example, i = 7 gives 107 bytes
        // of 'H'.
        case 0: block.assign(static_cast<std::size_t>(100 + i), static_cast<std::uint8_t>('A' + i % 26)); break;
        case 1:
        case 2: block.assign(5000, 0x40); break;  // two equal blocks
        case 3:
            for (int b = 0; b < 3000; ++b)
                block.push_back(static_cast<std::uint8_t>((b * 2654435761u + static_cast<unsigned>(i)) >> 13));
            break;
        case 4: break;  // empty
        case 5:
            // Below 700, only i = 5 meets both i % 7 == 5 and i % 100 == 5. So exactly one block
            // exceeds a batch, and the other case-5 blocks stay empty.
            if (i % 100 == 5)
                block.assign(COrderedCompressor::kBatchBytes + 10, static_cast<std::uint8_t>(i));
            break;
        default: block.assign(64, static_cast<std::uint8_t>(i)); break;
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

class OrderedCompressorTest : public ::testing::TestWithParam<std::tuple<Compression, int>> {};

TEST_P(OrderedCompressorTest, GivesBackEveryItemInOrder)
{
    const auto [compression, threads] = GetParam();
    // The reference below is made at this same level, because the expected bytes depend on it.
    const int level = compression == Compression::HetBzip2 ? 1 : 6;
    const std::vector<std::vector<std::uint8_t>> blocks = Blocks();
    std::vector<Delivered> got;
    {
        COrderedCompressor compressor(compression, level, threads, [&](const COrderedCompressor::CItem& item) {
            got.push_back({item.tapeMark, {item.stored.begin(), item.stored.end()}, item.compression, item.tag});
        });
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // Blocks get even tags 2i, and a tapemark after every ninth block gets the odd tag 2i
            // + 1, so each tag fixes its place. For example, block 9 is tag 18 and its mark is tag
            // 19.
            compressor.PutBlock(blocks[i].data(), blocks[i].size(), static_cast<std::int64_t>(2 * i));
            if (i % 9 == 0)
                compressor.PutTapeMark(static_cast<std::int64_t>(2 * i + 1));
        }
        compressor.Finish();
    }

    // The expected bytes come from the one-call BlockCompressor functions at the same level as the
    // pipeline.
    tapewrite::BlockCompressor reference;
    std::size_t next = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_LT(next, got.size());
        const Delivered& block = got[next++];
        EXPECT_FALSE(block.tapeMark);
        EXPECT_EQ(block.tag, static_cast<std::int64_t>(2 * i));
        const std::vector<std::uint8_t> compressed = compression == Compression::HetBzip2
                                                         ? reference.Bzip2(blocks[i], level)
                                                         : reference.Zlib(blocks[i], level);
        // A non-empty block whose compressed form is not smaller is expected plain, as it was put.
        // An empty block is always expected in compressed form, even though that form is longer
        // than zero bytes.
        if (!blocks[i].empty() && compressed.size() >= blocks[i].size()) {
            EXPECT_EQ(block.compression, Compression::None) << i;
            EXPECT_EQ(block.stored, blocks[i]) << i;
        } else {
            EXPECT_EQ(block.compression, compression) << i;
            EXPECT_EQ(block.stored, compressed) << i;
        }
        if (i % 9 == 0) {
            ASSERT_LT(next, got.size());
            // The mark must follow its block directly, before the next block's item.
            EXPECT_TRUE(got[next].tapeMark);
            EXPECT_EQ(got[next++].tag, static_cast<std::int64_t>(2 * i + 1));
        }
    }
    // No items beyond the blocks and marks that were put: nothing is duplicated or extra.
    EXPECT_EQ(next, got.size());
}

// Each compression runs with one thread and with four, so order is checked both without and with
// parallel workers.
INSTANTIATE_TEST_SUITE_P(ThreadsAndKinds, OrderedCompressorTest,
                         ::testing::Combine(::testing::Values(Compression::HetZlib, Compression::HetBzip2),
                                            ::testing::Values(1, 4)));

// Blocks put as stored: each comes back inflated (and compressed again, where
// asked), in order with the plain ones, notes in their places; one that does
// not inflate comes back as it was put; blocks that inflate past what one
// batch holds come back whole too, made ready as they are handed back.
TEST(OrderedCompressorStoredTest, StoredBlocksComeBackInflatedInOrder)
{
    tapewrite::BlockCompressor reference;
    const std::vector<std::uint8_t> text(800, 0xC1);
    const std::vector<std::uint8_t> big(2 << 20, 0x40);  // 2 MiB that compress to a few KiB
    // The stored forms are made at levels other than the pipeline's target level. Equality with
    // Zlib(contents, 6) then shows the blocks were inflated and compressed again, not passed
    // through.
    const std::vector<std::uint8_t> textStored = reference.Zlib(text, 6);
    const std::vector<std::uint8_t> bigStored = reference.Bzip2(big, 9);
    const std::vector<std::uint8_t> broken(50, 0xFF);
    for (const Compression target : {Compression::None, Compression::HetZlib}) {
        for (const int threads : {1, 3}) {
            std::vector<Delivered> got;
            std::vector<bool> undecodable;
            {
                COrderedCompressor pool(target, 6, threads,
                                        [&](const COrderedCompressor::CItem& item) {
                                            // A note is recorded through the tapeMark field here,
                                            // so item 20 is checked as a mark.
                                            got.push_back({item.tapeMark || item.note,
                                                           {item.stored.begin(), item.stored.end()},
                                                           item.compression, item.tag});
                                            // undecodable is kept in a vector indexed like got.
                                            undecodable.push_back(item.undecodable);
                                        },
                                        big.size());
                // 20 blocks of 2 MiB in one batch: more than it holds inflated.
                for (int i = 0; i < 20; ++i)
                    pool.PutStoredBlock(bigStored.data(), bigStored.size(), kDecompressBzip2, Compression::HetBzip2, i);
                pool.PutNote(100);
                pool.PutStoredBlock(textStored.data(), textStored.size(), kDecompressZlib, Compression::HetZlib, 101);
                // Fifty 0xFF bytes do not inflate as zlib, so this block must come back byte for
                // byte as put, flagged undecodable and still labelled HetZlib.
                pool.PutStoredBlock(broken.data(), broken.size(), kDecompressZlib, Compression::HetZlib, 102);
                pool.PutBlock(text.data(), text.size(), 103);
                pool.Finish();
            }
            SCOPED_TRACE(std::to_string(threads) + " threads, target " + std::to_string(static_cast<int>(target)));
            // The count is 20 big blocks, 1 note, 2 stored blocks and 1 plain block, which makes
            // 24 items.
            ASSERT_EQ(got.size(), 24u);
            auto expectBlock = [&](std::size_t i, const std::vector<std::uint8_t>& contents, std::int64_t tag) {
                EXPECT_EQ(got[i].tag, tag);
                EXPECT_FALSE(undecodable[i]);
                // With target None each block is delivered inflated. With HetZlib it is compressed
                // again at level 6, whatever compression it was stored with.
                if (target == Compression::None) {
                    EXPECT_EQ(got[i].compression, Compression::None);
                    EXPECT_EQ(got[i].stored, contents);
                } else {
                    EXPECT_EQ(got[i].compression, Compression::HetZlib);
                    EXPECT_EQ(got[i].stored, reference.Zlib(contents, 6));
                }
            };
            for (std::size_t i = 0; i < 20; ++i)
                expectBlock(i, big, static_cast<std::int64_t>(i));
            EXPECT_TRUE(got[20].tapeMark);
            EXPECT_EQ(got[20].tag, 100);
            expectBlock(21, text, 101);
            EXPECT_TRUE(undecodable[22]);
            EXPECT_EQ(got[22].stored, broken);
            EXPECT_EQ(got[22].compression, Compression::HetZlib);
            expectBlock(23, text, 103);
        }
    }
}

TEST(OrderedCompressorFailureTest, AFailedWriteComesOutAndStopsTheThreads)
{
    for (const int threads : {1, 4}) {
        int delivered = 0;
        bool thrown = false;
        try {
            // The sink throws on its 300th item, which stands for a failed write.
            COrderedCompressor compressor(Compression::HetZlib, 6, threads, [&](const COrderedCompressor::CItem&) {
                if (++delivered == 300)
                    throw std::runtime_error("disk full");
            });
            const std::vector<std::uint8_t> block(1000, 0x40);
            for (int i = 0; i < 5000; ++i)
                compressor.PutBlock(block.data(), block.size(), i);
            compressor.Finish();
        } catch (const std::runtime_error& e) {
            thrown = std::string(e.what()) == "disk full";
        }
        EXPECT_TRUE(thrown) << threads;
        // Exactly 300 deliveries on one thread and on four: once the sink throws, no further item
        // reaches it, and the exception escapes to this catch.
        EXPECT_EQ(delivered, 300) << threads;
    }
}

}  // namespace
