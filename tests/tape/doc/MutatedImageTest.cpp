/*
 * Opens images in five formats, each with a few random bytes overwritten and sometimes cut short,
 * 150 rounds a format. An open that fails must leave exactly one message and no open document. An
 * open that succeeds must give chunks that follow each other without gaps, none of them invalid,
 * with file numbers that rise after each tapemark. Every block can then be read within the largest
 * block size and, when it is 80 bytes long, passed to label recognition.
 */
#include <gtest/gtest.h>

#include <random>

#include "tape/doc/OrdavisDoc.h"
#include "tape/doc/TapeLabels.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/DocFixture.h"

using namespace tapebuild;
using docfix::DocTest;

// Images with random bytes overwritten: whatever the damage, the open either
// fails with one message or gives an index that keeps its invariants, and
// every block can be asked for.
TEST_F(DocTest, RandomlyDamagedImagesKeepTheIndexSound)
{
    // A fixed seed makes every round repeat exactly from one run to the next.
    std::mt19937 rng(20240601);
    for (Format format : {Format::Aws, Format::HetZlib, Format::HetBzip2, Format::BtHw, Format::Fkt}) {
        TapePlan plan(format);
        // FakeTape images are built without the chunk size limit the other formats get.
        if (format != Format::Fkt)
            plan.MaxChunk(120);
        plan.Vol1("VOL001").Hdr("DATA.SET").TapeMark().Blocks(6, 300, Fill::Text).TapeMark().TapeMark();
        const Image clean = Build(plan);
        for (int round = 0; round < 150; ++round) {
            SCOPED_TRACE(std::string(FormatName(format)) + " round " + std::to_string(round));
            // Each round damages a fresh copy of the clean image, so the damage does not pile up
            // over rounds.
            Image img = clean;
            // One to four bytes are overwritten, and a byte may get back the value it already had.
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int f = 0; f < flips; ++f)
                img.bytes[rng() % img.bytes.size()] = static_cast<std::uint8_t>(rng());
            // In about one round in three the image is also cut short.
            if (rng() % 3 == 0)
                img.CutAt(rng() % img.bytes.size());
            // The sink and the document are shared by every round, so only this round's messages
            // may be counted.
            sink.messages.clear();
            const bool opened = Open(img);
            if (!opened) {
                EXPECT_EQ(sink.messages.size(), 1u);
                EXPECT_FALSE(Doc().IsOpen());
                continue;
            }
            EXPECT_LE(sink.messages.size(), 1u);
            std::int64_t previousEnd = 0;
            std::int32_t file = 0;
            CLabeledFileList labeled;
            CFileStats stats;
            for (std::int32_t i = 0; i < Doc().GetChunkCount(); ++i) {
                const CChunkInfo* c = Doc().GetChunk(i);
                ASSERT_NE(c->ChunkKind(), ckInvalid);
                // The first chunk starts at offset 0 and each later one starts where the one
                // before it ends.
                ASSERT_EQ(c->m_nOffset, previousEnd);
                ASSERT_EQ(c->m_nFile, file);
                previousEnd = c->EndOffset();
                if (c->ChunkKind() == ckTapeMark)
                    ++file;
                const std::uint8_t *raw, *data;
                std::uint32_t rawLen, dataLen;
                const bool ok = Doc().GetBlockData(i, raw, rawLen, data, dataLen);
                ASSERT_LE(dataLen, Doc().GetMaxBlockSize());
                if (ok && dataLen == 80)
                    RecognizeLabel(Doc(), i, stats, data, dataLen, labeled);
            }
            // At most the one decompression message more.
            EXPECT_LE(sink.messages.size(), 2u);
        }
    }
}
