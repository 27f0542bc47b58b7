// Inflating on several threads gives exactly what one thread gives: the
// listing pass's rows, sizes, error rows, file statistics, messages, damage
// mark and work counts, and extraction's bytes, errors and warnings, on tapes
// of zlib and bzip2 blocks with damaged and undecodable blocks, repeated
// blocks, a block of the largest size, blocks of several chunks and a cut
// image; Cancel with several threads stops the pass and leaves a document
// that lists the whole tape when it is listed again.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tape/extract/Extract.h"
#include "tape/extract/TapeFiles.h"
#include "tape/format/AWS.h"
#include "tape/report/BlockListing.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/DocFixture.h"
#include "tests/tape/extract/ExtractFixture.h"

using namespace tapebuild;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Same(std::size_t size, std::uint8_t byte) { return Bytes(size, byte); }

// Everything a listing pass and the raw extraction of every file show.
struct Outcome {
    std::vector<std::string> rows;  // "File: 1|Block: 2|80 bytes", "(error)" for error rows
    std::vector<CFileStats> stats;
    std::vector<std::string> messages;
    bool damaged = false;
    std::uint64_t inflations = 0;
    std::uint64_t inflatedBytes = 0;
    std::uint64_t listedAhead = 0;     // inflations of the listing pass that threads did
    std::uint64_t extractedAhead = 0;  // and of the extractions
    std::vector<std::string> extracted;  // per file and mode: outcome, then the bytes
};

std::vector<std::string> Rows(const CBlockListing& listing)
{
    const CLocale locale(",", ".", "\3");
    std::vector<std::string> rows;
    for (std::int32_t row = 0; row < listing.RowCount(); ++row) {
        std::string text;
        for (int column = 0; column < CBlockListing::kColumnCount; ++column)
            text += listing.ColumnText(row, column, locale) + "|";
        rows.push_back(text + (listing.IsErrorRow(row) ? "error" : ""));
    }
    return rows;
}

// The document of the image at path, with threads inflating.
struct Opened {
    Opened(const std::string& path, int threads) : doc(Settings(threads), sink, &progress)
    {
        EXPECT_TRUE(doc.OnOpenDocument(path));
    }
    static COrdavisSettings Settings(int threads)
    {
        COrdavisSettings settings;
        settings.nInflateThreads = threads;
        return settings;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const docfix::RecordedMessage& m : sink.messages)
            texts.push_back(std::to_string(static_cast<int>(m.icon)) + "|" + m.caption + "|" + m.text);
        return texts;
    }
    docfix::RecordingSink sink;
    docfix::RecordingProgressFactory progress;
    COrdavisDoc doc;
};

Outcome ListAndExtract(const std::string& path, const std::string& outDir, int threads)
{
    Opened opened(path, threads);
    COrdavisDoc& doc = opened.doc;
    Outcome outcome;
    CBlockListing listing;
    EXPECT_TRUE(listing.Populate(doc));
    outcome.rows = Rows(listing);
    for (std::int32_t f = 0; f < doc.GetFileCount(); ++f)
        outcome.stats.push_back(*doc.GetFileStats(f));
    outcome.messages = opened.Messages();
    outcome.damaged = doc.HasErrors();
    outcome.inflations = doc.InflationCount();
    outcome.inflatedBytes = doc.InflatedBytes();
    outcome.listedAhead = doc.InflationsTakenAhead();

    CTapeFiles files;
    files.Read(doc);
    const std::string out = outDir + "/out";
    for (const CTapeFile& file : files.Files()) {
        // Raw data goes to a file in whole batches; text takes each block of
        // a batch through the record and line writers.
        for (const auto& [mode, keepGoing] : {std::pair{EExtractMode::Raw, false}, std::pair{EExtractMode::Raw, true},
                                              std::pair{EExtractMode::Text, true}}) {
            CExtractOptions options;
            options.mode = mode;
            options.keepGoing = keepGoing;
            std::filesystem::remove(out);
            const CExtractResult r = ExtractToFile(doc, file, options, out, nullptr);
            std::string text = std::to_string(file.number) + (r.ok ? " ok " : " failed ") + r.error;
            for (const std::string& warning : r.warnings)
                text += "|" + warning;
            outcome.extracted.push_back(text);
            outcome.extracted.push_back(extractfix::ReadFileText(out));
        }
    }
    std::filesystem::remove(out);
    outcome.extractedAhead = doc.InflationsTakenAhead() - outcome.listedAhead;
    return outcome;
}

// Every kind of compressed block, in a labeled data set of enough blocks to
// fill many batches of the threads, and a second file after it.
Image MixedTape(Format format, std::uint64_t fillerBlocks)
{
    TapePlan plan(format);
    std::vector<std::uint64_t> corrupt;
    std::uint64_t flaggedBzip2 = 0;
    plan.Vol1("PAR001").Hdr("PARALLEL.DATA").TapeMark();
    plan.Blocks(fillerBlocks, 800, Fill::Random);
    plan.Blocks(50, 800, Fill::Text);
    corrupt.push_back(plan.BlockCount());
    plan.Block(800, Fill::Random);
    flaggedBzip2 = plan.BlockCount();
    plan.Block(5000, Fill::Text, {.compression = Compression::HetZlib});
    for (int k = 0; k < 5; ++k)  // repeats the size cache answers for
        plan.BytesBlock(Same(65536, 0));
    plan.Block(4000, Fill::Zeros, {.compression = Compression::BtHw});  // cannot be inflated here
    plan.Block(3000, Fill::Text, {.compression = Compression::None});
    plan.Block(100000, Fill::Random, {.maxChunk = 30000});  // several chunks
    for (std::uint8_t k = 1; k <= 3; ++k)  // the largest size a block can inflate to
        plan.BytesBlock(Same(COrdavisSettings::kDefaultMaxBlockSize, k));
    plan.BytesBlock(Same(COrdavisSettings::kDefaultMaxBlockSize + 1, 4));  // one byte too many
    plan.Blocks(fillerBlocks / 2, 800, Fill::Text);
    corrupt.push_back(plan.BlockCount());
    plan.Block(800, Fill::Text);
    plan.Blocks(fillerBlocks / 2, 800, Fill::Random);
    plan.TapeMark().Eof("PARALLEL.DATA").TapeMark();
    plan.Blocks(200, 800, Fill::Random).BytesBlock(Same(65536, 0)).TapeMark().TapeMark();
    Image image = Build(plan);
    for (const std::uint64_t block : corrupt)
        image.CorruptCompressedData(static_cast<int>(block));
    // Zlib bytes flagged as bzip2 (or the other way round): undecodable.
    const int chunk = image.blocks[flaggedBzip2].firstChunk;
    const std::uint8_t flags1 = image.chunks[static_cast<std::size_t>(chunk)].flags1;
    image.SetHeaderBytes(chunk, 4, {static_cast<std::uint8_t>(flags1 ^ (FLAGS1_ZLIB | FLAGS1_BZIP2))});
    return image;
}

struct TapeCase {
    const char* name;
    std::function<Image()> make;
};

const std::vector<TapeCase>& TapeCases()
{
    static const std::vector<TapeCase> cases = {
        {"zlib", [] { return MixedTape(Format::HetZlib, 3000); }},
        {"bzip2", [] { return MixedTape(Format::HetBzip2, 600); }},
        {"cut", [] {
             Image image = MixedTape(Format::HetZlib, 1000);
             // The image ends inside the data of its last compressed block.
             const int last = image.blocks.back().firstChunk;
             image.CutAt(image.chunks[static_cast<std::size_t>(last)].DataOffset() + 10);
             return image;
         }},
    };
    return cases;
}

class ParallelInflateTest : public ::testing::TestWithParam<std::size_t> {
protected:
    docfix::TempDir dir;
};

}  // namespace

TEST_P(ParallelInflateTest, EveryThreadCountGivesWhatOneThreadGives)
{
    const TapeCase& tape = TapeCases()[GetParam()];
    const std::string path = dir.Write(std::string(tape.name) + ".het", tape.make());
    const Outcome one = ListAndExtract(path, dir.Path(""), 1);
    ASSERT_GT(one.rows.size(), 1000u);
    EXPECT_TRUE(one.damaged);
    ASSERT_FALSE(one.messages.empty());
    EXPECT_EQ(one.listedAhead + one.extractedAhead, 0u);
    for (const int threads : {2, 3, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const Outcome many = ListAndExtract(path, dir.Path(""), threads);
        EXPECT_EQ(many.rows, one.rows);
        EXPECT_EQ(many.stats, one.stats);
        EXPECT_EQ(many.messages, one.messages);
        EXPECT_EQ(many.damaged, one.damaged);
        EXPECT_EQ(many.inflations, one.inflations);
        EXPECT_EQ(many.inflatedBytes, one.inflatedBytes);
        // The threads did inflating ahead. How much depends on the machine:
        // the pass takes over the blocks of a batch that a worker holds for
        // longer than the pass may wait.
        EXPECT_GT(many.listedAhead, 0u);
        EXPECT_GT(many.extractedAhead, 0u);
        ASSERT_EQ(many.extracted.size(), one.extracted.size());
        for (std::size_t i = 0; i < one.extracted.size(); i += 2) {
            EXPECT_EQ(many.extracted[i], one.extracted[i]);
            EXPECT_TRUE(many.extracted[i + 1] == one.extracted[i + 1]) << one.extracted[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tapes, ParallelInflateTest, ::testing::Range<std::size_t>(0, 3),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(TapeCases()[info.param].name);
                         });

// Cancel in the middle of a pass with several threads: the pass stops with
// the rows it had, which begin the full listing, and the same document then
// lists and extracts as one thread does.
TEST(ParallelInflateCancel, StopsThePassAndLeavesTheDocumentAsItWas)
{
    docfix::TempDir dir;
    const std::string path = dir.Write("tape.het", MixedTape(Format::HetZlib, 6000));
    const Outcome full = ListAndExtract(path, dir.Path(""), 1);

    for (const int threads : {2, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        Opened opened(path, threads);
        opened.progress.log.cancelAtPoll = opened.progress.log.polls + 20;
        CBlockListing listing;
        EXPECT_FALSE(listing.Populate(opened.doc));
        EXPECT_TRUE(listing.WasCancelled());
        const std::vector<std::string> cancelled = Rows(listing);
        ASSERT_GT(cancelled.size(), 0u);
        ASSERT_LT(cancelled.size(), full.rows.size());
        EXPECT_TRUE(std::equal(cancelled.begin(), cancelled.end(), full.rows.begin()));

        EXPECT_TRUE(listing.Populate(opened.doc));
        EXPECT_EQ(Rows(listing), full.rows);

        // An extraction cancelled at its first poll leaves no file.
        CTapeFiles files;
        files.Read(opened.doc);
        const CTapeFile* data = files.ByDataSet("PARALLEL.DATA");
        ASSERT_NE(data, nullptr);
        docfix::ProgressLog log;
        log.cancelAtPoll = 1;
        docfix::RecordingProgress progress(log);
        const std::string out = dir.Path("cancelled");
        const CExtractResult result = ExtractToFile(opened.doc, *data, {}, out, &progress);
        EXPECT_TRUE(result.cancelled);
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(extractfix::DirectoryEntries(dir.Path("")).size(), 1u);  // the image alone
    }
}
