// What a conversion refuses, and that a refusal leaves nothing behind: blocks
// the target cannot hold, blocks that cannot be read, outputs that would
// replace the image or a file, a pipe, Cancel.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tape/doc/OrdavisDoc.h"
#include "tape/write/BlockCompressor.h"
#include "tests/common/TempDir.h"
#include "tests/tape/convert/ConvertFixture.h"

using namespace tapebuild;
using namespace convertfix;

namespace {

// Builds the prefix every block error starts with. It uses the 1-based file and block-in-file
// numbers from the caller, and the image offset of the block's first chunk from the built image.
std::string Place(const Image& image, int block, int file, int blockInFile)
{
    const auto offset = image.chunks[static_cast<std::size_t>(image.blocks[static_cast<std::size_t>(block)].firstChunk)].offset;
    return "file " + std::to_string(file) + ", block " + std::to_string(blockInFile) + " (image offset " +
           std::to_string(offset) + "): ";
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each row sets up a source tape with a bad block at overall index 5, and a target conversion that
// must refuse it with the given text.
struct BadBlockCase {
    const char* what;
    Format source;
    std::size_t size;  // of the third block of the second file
    bool corrupt;      // its compressed stream broken
    const char* target;
    const char* compression;
    std::string error;  // after the block's place
};

// Makes gtest print the case's name in test names and failures instead of its raw bytes.
void PrintTo(const BadBlockCase& c, std::ostream* os) { *os << c.what; }

// 65536 is one past faketape's 65535-byte limit. The 0-byte rows use compressed sources, whose
// empty block is a stream, converted into targets that store blocks as they are.
const BadBlockCase kBadBlocks[] = {
    {"too long for FakeTape", Format::Aws, 65536, false, "faketape", "",
     "a block of 65536 bytes; faketape holds blocks of at most 65535 bytes"},
    {"compressed, too long for FakeTape", Format::HetZlib, 70000, false, "faketape", "",
     "a block of 70000 bytes; faketape holds blocks of at most 65535 bytes"},
    {"empty, into FakeTape", Format::HetBzip2, 0, false, "faketape", "",
     "a block of 0 bytes exists only as a compressed stream, and faketape stores blocks as they are"},
    {"empty, into AWSTAPE", Format::HetZlib, 0, false, "aws", "",
     "a block of 0 bytes exists only as a compressed stream, and aws stores blocks as they are"},
    {"empty, into HET uncompressed", Format::BtZlib, 0, false, "het", "none",
     "a block of 0 bytes exists only as a compressed stream, and het with compression none stores blocks as they are"},
    {"undecodable zlib", Format::HetZlib, 3000, true, "aws", "", "the block cannot be decompressed"},
    {"undecodable bzip2", Format::HetBzip2, 3000, true, "het", "zlib", "the block cannot be decompressed"},
    {"undecodable, into FakeTape", Format::BtZlib, 3000, true, "faketape", "", "the block cannot be decompressed"},
};

class BadBlockTest : public ::testing::TestWithParam<BadBlockCase> {};

TEST_P(BadBlockTest, NamesTheBlockAndLeavesNoOutput)
{
    const BadBlockCase& c = GetParam();
    TapePlan plan(c.source);
    // Three blocks, a tapemark, then two more. So the block of c.size is index 5 overall and block
    // 3 of file 2, which is what Place(image, 5, 2, 3) names.
    plan.Blocks(3, 800, Fill::Text).TapeMark().Blocks(2, 800, Fill::Text).Block(c.size).Block(900).TapeMark();
    Image image = Build(plan);
    if (c.corrupt)
        image.CorruptCompressedData(5);

    TempDir dir;
    const std::string tape = dir.Write("tape", image.bytes);
    // The refusal must come before anything remains at out. The directory check below allows only
    // the source file.
    const CConvertResult result = Convert(tape, Options(c.target, c.compression), dir.Path("out"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.error, Place(image, 5, 2, 3) + c.error);
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"tape"});
}

INSTANTIATE_TEST_SUITE_P(Blocks, BadBlockTest, ::testing::ValuesIn(kBadBlocks));

TEST(ConvertRefusalTest, HardwareCompressedBlocksCannotBeRead)
{
    // BtHw blocks cannot be decompressed by the converter, so the very first block, block 1 of
    // file 1, is the one refused.
    TapePlan plan(Format::BtHw);
    plan.Blocks(2, 800, Fill::Text).TapeMark();
    const Image image = Build(plan);
    TempDir dir;
    const std::string tape = dir.Write("tape", image.bytes);
    const CConvertResult result = Convert(tape, Options("het"), dir.Path("out"));
    EXPECT_EQ(result.error, Place(image, 0, 1, 1) + "the block cannot be decompressed");
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"tape"});
}

TEST(ConvertRefusalTest, ImageCutInsideItsLastBlock)
{
    TapePlan plan(Format::Aws);
    plan.Blocks(3, 800, Fill::Text);
    const Image whole = Build(plan);
    struct Case {
        Image image;
        std::string error;
    };
    const Case cases[] = {
        {Image(whole).CutInsideData(2, 100), "the image ends inside this block (100 bytes of it are there)"},
        {Image(whole).CutInsideHeader(2, 3), "the image ends inside this block (3 bytes of it are there)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string tape = dir.Write("tape", c.image.bytes);
        const CConvertResult result = Convert(tape, Options("het"), dir.Path("out"));
        // Place reads offsets from whole, because cutting the last block leaves the offsets before
        // it unchanged.
        EXPECT_EQ(result.error, Place(whole, 2, 1, 3) + c.error);
        EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"tape"});
    }
}

TEST(ConvertRefusalTest, OutputsThatWouldLoseSomething)
{
    TapePlan plan(Format::Aws);
    plan.Blocks(3, 800, Fill::Text).TapeMark();
    TempDir dir;
    const std::string tape = dir.Write("tape.aws", Build(plan).bytes);
    dir.Write("taken", std::string("earlier"));
    // mkfifo makes a named pipe, a path that exists but is not a regular file.
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);

    struct Case {
        std::string out;
        std::string error;
        bool outputExists;
        bool outputIsImage;
    };
    const Case cases[] = {
        {dir.Path("taken"), dir.Path("taken") + " already exists", true, false},
        {dir.Path("sub/../tape.aws"), dir.Path("sub/../tape.aws") +
             " is the tape image itself; converting onto it would lose the tape", false, true},
        {dir.Path("fifo"), dir.Path("fifo") + " is not a file; a converted image is written to a file only", false, false},
        {"-", "standard output is not a file; a converted image is written to a file only", false, false},
    };
    // sub must exist for sub/../tape.aws to resolve. It is made after the cases are listed but
    // before any conversion runs.
    std::filesystem::create_directory(dir.Path("sub"));
    for (const Case& c : cases) {
        // Each case is tried with Refuse and with Replace. Replace must not get past the image, a
        // pipe or standard output.
        for (const auto existing : {platform::OutputFile::EExisting::Refuse, platform::OutputFile::EExisting::Replace}) {
            // Replace on the existing file is allowed, so that pairing is tested separately at the
            // end.
            if (c.outputExists && existing == platform::OutputFile::EExisting::Replace)
                continue;
            const CConvertResult result = Convert(tape, Options("het"), c.out, nullptr, existing);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, c.error);
            EXPECT_EQ(result.outputExists, c.outputExists);
            EXPECT_EQ(result.outputIsImage, c.outputIsImage);
        }
    }
    // After all refusals, taken keeps its text, the image still reads as planned, and no output or
    // leftover file is in the directory.
    EXPECT_EQ(ReadText(dir.Path("taken")), "earlier");
    EXPECT_EQ(ReadItems(tape), PlannedItems(Build(plan)));
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"fifo", "sub", "taken", "tape.aws"}));

    // Asked to, it replaces the file.
    const CConvertResult replaced =
        Convert(tape, Options("het"), dir.Path("taken"), nullptr, platform::OutputFile::EExisting::Replace);
    EXPECT_TRUE(replaced.ok) << replaced.error;
    // The replaced file now reads as the same tape as the source.
    EXPECT_EQ(ReadItems(dir.Path("taken")), PlannedItems(Build(plan)));
}

TEST(ConvertRefusalTest, CancelLeavesNoOutput)
{
    TapePlan plan(Format::HetZlib);
    // 3000 blocks give enough progress polls for a cancel at the third.
    plan.Blocks(3000, 1000, Fill::Text).TapeMark();
    TempDir dir;
    const std::string tape = dir.Write("tape.het", Build(plan).bytes);
    for (const char* target : {"aws", "het", "faketape"}) {
        docfix::ProgressLog log;
        log.cancelAtPoll = 3;  // in the writing pass for each: the check has fewer polls
        docfix::RecordingProgress progress(log);
        const CConvertResult result = Convert(tape, Options(target), dir.Path("out"), &progress);
        // A cancel is reported as cancelled, not as ok, and the directory check shows no output
        // was left for any target.
        EXPECT_TRUE(result.cancelled) << target;
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"tape.het"}) << target;
    }
}

TEST(ConvertRefusalTest, OptionsOutsideTheirTarget)
{
    struct Case {
        CConvertOptions options;
        std::string error;
    };
    // These options are changed by hand to fall outside what their target allows: a chunk size for
    // faketape, a chunk size of 0, and a het compression on aws.
    CConvertOptions chunkedFakeTape = Options("faketape");
    chunkedFakeTape.maxChunk = 1000;
    CConvertOptions noChunk = Options("aws");
    noChunk.maxChunk = 0;
    CConvertOptions foreign = Options("aws");
    foreign.compression = FindConvertCompression(*FindConvertTarget("het"), "zlib");
    const Case cases[] = {
        {Options("het", "zlib", 10), "the zlib level must be 1 to 9, not 10"},
        {Options("het", "bzip2", -1), "the bzip2 level must be 1 to 9, not -1"},
        {Options("het", "none", 5), "blocks stored uncompressed have no level"},
        {Options("aws", "", 5), "blocks stored uncompressed have no level"},
        {chunkedFakeTape, "faketape stores every block in one chunk: it takes no chunk size"},
        {noChunk, "the chunk size must be 1 to 65535"},
        {foreign, "aws cannot store blocks zlib"},
        {CConvertOptions{}, "no target format"},
    };
    // CheckConvertOptions returns the error text, and an empty string when the options are
    // accepted, as the last check shows.
    for (const Case& c : cases)
        EXPECT_EQ(CheckConvertOptions(c.options), c.error);
    EXPECT_EQ(CheckConvertOptions(Options("het", "bzip2", 1)), "");
}

TEST(ConvertLevelTest, BlocksAreCompressedAtTheLevelAsked)
{
    TapePlan plan(Format::Aws);
    // A single block, so block 0 of the output is the one compared below.
    plan.Block(200000, Fill::Text).TapeMark();
    const Image image = Build(plan);
    const std::vector<std::uint8_t>& data = image.blocks[0].data;
    TempDir dir;
    const std::string tape = dir.Write("tape", image.bytes);
    struct Case {
        const char* compression;
        int level;
        std::vector<std::uint8_t> stored;
    };
    tapewrite::BlockCompressor compressor;
    const Case cases[] = {
        {"zlib", 0, compressor.Zlib(data, 6)},
        {"zlib", 1, compressor.Zlib(data, 1)},
        {"zlib", 9, compressor.Zlib(data, 9)},
        {"bzip2", 0, compressor.Bzip2(data, 9)},
        {"bzip2", 1, compressor.Bzip2(data, 1)},
    };
    for (const Case& c : cases) {
        const std::string out = dir.Path(std::string(c.compression) + std::to_string(c.level));
        const CConvertResult result = Convert(tape, Options("het", c.compression, c.level), out);
        ASSERT_TRUE(result.ok) << result.error;
        docfix::RecordingSink sink;
        COrdavisDoc doc(COrdavisSettings{}, sink);
        ASSERT_TRUE(doc.OnOpenDocument(out));
        const std::uint8_t* raw = nullptr;
        const std::uint8_t* got = nullptr;
        std::uint32_t rawLen = 0;
        std::uint32_t gotLen = 0;
        ASSERT_TRUE(doc.GetBlockData(0, raw, rawLen, got, gotLen));
        // raw is the block as stored and must equal the reference stream at the expected level.
        // got is the decoded block and must equal the original at every level.
        EXPECT_EQ(std::vector<std::uint8_t>(raw, raw + rawLen), c.stored) << c.compression << ' ' << c.level;
        EXPECT_EQ(std::vector<std::uint8_t>(got, got + gotLen), data);
    }
}

}  // namespace
