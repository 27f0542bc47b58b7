// Salvage: an intact image salvages to what the plain conversion writes,
// byte for byte; one byte deleted or inserted, or five overwritten, at any
// offset of a small image of each format: what comes back is the tape's
// blocks and tapemarks in order, never one that is not there, and every one
// whose bytes, and the header that proves it, the damage left alone; every
// gap is told; a block that does not inflate is left out or kept as stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/File.h"
#include "tape/convert/SalvageConvert.h"
#include "tests/common/TempDir.h"
#include "tests/tape/convert/ConvertFixture.h"

using namespace tapebuild;
using namespace convertfix;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "80 701 TM 1 ...": the sizes of the blocks and the tapemarks, for messages.
std::string Describe(const std::vector<TapeItem>& items)
{
    std::string text;
    for (const TapeItem& item : items)
        text += (text.empty() ? "" : " ") + (item.tapeMark ? std::string("TM") : std::to_string(item.data.size()));
    return text;
}

// A block or tapemark of the built tape, and the bytes that prove it.
struct Object {
    TapeItem item;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> data;  // where its chunks' data lie
    std::uint64_t start = 0;
    std::uint64_t end = 0;        // past its last chunk
    std::uint64_t proofEnd = 0;   // past the header after it, or the end of the image
    bool record = false;          // a SIMH record: it proves itself
};

std::vector<Object> Objects(const Image& image)
{
    std::vector<Object> objects;
    for (const ChunkLayout& chunk : image.chunks) {
        if (chunk.kind == ckTapeMark || chunk.kind == ckWholeBlock || chunk.kind == ckBlockBegin) {
            Object object;
            object.item.tapeMark = chunk.kind == ckTapeMark;
            if (!object.item.tapeMark)
                object.item.data = image.blocks[static_cast<std::size_t>(chunk.block)].data;
            object.start = chunk.offset;
            object.record = image.format == Format::Simh && !object.item.tapeMark;
            objects.push_back(object);
        }
        objects.back().end = chunk.EndOffset();
        objects.back().data.emplace_back(chunk.DataOffset(), chunk.DataOffset() + chunk.dataLength);
    }
    for (std::size_t i = 0; i < objects.size(); ++i)
        objects[i].proofEnd = i + 1 < objects.size() ? objects[i + 1].start + HeaderSize(image.format) : objects[i].end;
    return objects;
}

struct Salvaged {
    CConvertResult result;
    CSalvageTotals totals;
    std::vector<std::string> notes;
};

Salvaged Salvage(const std::string& image, Format format, const CConvertOptions& options, const std::string& out,
                 bool keepUndecodable = false)
{
    Salvaged salvaged;
    platform::File file;
    if (!file.OpenExclusive(image, platform::Access::Read)) {
        ADD_FAILURE() << "cannot open " << image;
        return salvaged;
    }
    CSalvageOptions salvage;
    salvage.keepUndecodable = keepUndecodable;
    salvaged.result = SalvageToFile(file, FormatDescriptor(format), options, salvage, out, nullptr,
                                    platform::OutputFile::EExisting::Replace,
                                    [&](const std::string& line) { salvaged.notes.push_back(line); }, salvaged.totals);
    return salvaged;
}

// A small tape with blocks over several chunks, blocks of one byte, odd
// sizes for SIMH's pad byte, and tapemarks between files and at the end.
// SIMH records prove themselves, so its tape starts with a record: a
// tapemark before any record has nothing to prove it after damage at 0.
Image SmallTape(Format format)
{
    TapePlan plan(format);
    if (!IsFakeTape(format) && format != Format::Simh)
        plan.MaxChunk(300);
    plan.Block(80, Fill::Text).Block(701, Fill::Text).TapeMark().Block(1, Fill::Text).Block(121, Fill::Text);
    plan.Block(400, Fill::Text).TapeMark().Block(90, Fill::Text).Block(1, Fill::Text).TapeMark().TapeMark();
    return Build(plan);
}

// The bytes whose damage may cost an object: its own, and those that prove
// it (the header after it; for a SIMH tapemark, everything from the record
// before it to the end of the record after it, or to its own end where no
// record follows).
std::pair<std::uint64_t, std::uint64_t> Stake(const std::vector<Object>& objects, std::size_t i)
{
    const Object& object = objects[i];
    if (object.record)
        return {object.start, object.end};
    if (!object.item.tapeMark || !objects.front().record)
        return {object.start, object.proofEnd};
    std::size_t before = i;
    while (before > 0 && !objects[before].record)
        --before;
    std::size_t after = i;
    while (after < objects.size() && !objects[after].record)
        ++after;
    return {objects[before].start, after < objects.size() ? objects[after].end : object.end};
}

// Checks what a salvage wrote against the tape: what it wrote is the tape's
// objects in order with some left out (a block may come as the damaged
// image holds it, where only its data was overwritten), and nothing is left
// out that the damage at [from, to) did not touch. Gives "" or what is wrong.
std::string CheckSalvaged(const std::vector<Object>& objects, const std::vector<std::uint8_t>& damaged,
                          const std::vector<TapeItem>& got, std::uint64_t from, std::uint64_t to, bool sameLayout)
{
    const std::size_t n = objects.size();
    std::vector<bool> touched(n);
    std::vector<TapeItem> asDamaged(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto [stakeFrom, stakeTo] = Stake(objects, i);
        touched[i] = from < stakeTo && stakeFrom < to;
        asDamaged[i] = objects[i].item;
        if (sameLayout && !objects[i].item.tapeMark) {
            asDamaged[i].data.clear();
            for (const auto& [dataFrom, dataTo] : objects[i].data)
                asDamaged[i].data.insert(asDamaged[i].data.end(), damaged.begin() + static_cast<std::ptrdiff_t>(dataFrom),
                                         damaged.begin() + static_cast<std::ptrdiff_t>(dataTo));
        }
    }
    // fits[g][o]: got[g..] is what objects[o..] leave.
    std::vector<std::vector<char>> fits(got.size() + 1, std::vector<char>(n + 1, 0));
    fits[got.size()][n] = 1;
    for (std::size_t o = n; o-- > 0;)
        fits[got.size()][o] = touched[o] && fits[got.size()][o + 1];
    for (std::size_t g = got.size(); g-- > 0;)
        for (std::size_t o = n; o-- > 0;) {
            const bool same = got[g] == objects[o].item || got[g] == asDamaged[o];
            fits[g][o] = (same && fits[g + 1][o + 1]) || (touched[o] && fits[g][o + 1]);
        }
    if (fits[0][0])
        return {};
    std::string lost;
    for (std::size_t i = 0; i < n; ++i)
        if (!touched[i])
            lost += " " + std::to_string(i);
    return "salvaged [" + Describe(got) + "]; objects that must come back:" + lost;
}

class SalvageSweepTest : public ::testing::TestWithParam<Format> {};

constexpr std::uint8_t kInserted = 0xEE;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "; ";
    return text;
}

// One byte deleted, or one inserted, at every offset. Deleting any byte of a
// run of equal bytes gives the same image, as does inserting a byte in or
// beside a run of it: the damage may be any of them.
TEST_P(SalvageSweepTest, OneByteDeletedOrInsertedAnywhereLosesOnlyWhatItTouched)
{
    const Format format = GetParam();
    const Image image = SmallTape(format);
    const std::vector<Object> objects = Objects(image);
    const std::vector<std::uint8_t>& bytes = image.bytes;
    TempDir dir;
    const CConvertOptions options = Options("aws");
    for (std::uint64_t at = 0; at < bytes.size(); ++at) {
        std::vector<std::uint8_t> deleted = bytes;
        deleted.erase(deleted.begin() + static_cast<std::ptrdiff_t>(at));
        const Salvaged afterDelete = Salvage(dir.Write("deleted", deleted), format, options, dir.Path("out1"));
        ASSERT_TRUE(afterDelete.result.ok) << "delete at " << at << ": " << afterDelete.result.error;
        ASSERT_FALSE(afterDelete.notes.empty()) << "delete at " << at;
        std::uint64_t first = at;
        std::uint64_t last = at;
        while (first > 0 && bytes[first - 1] == bytes[at])
            --first;
        while (last + 1 < bytes.size() && bytes[last + 1] == bytes[at])
            ++last;
        ASSERT_EQ(CheckSalvaged(objects, deleted, ReadItems(dir.Path("out1")), first, last + 1, false), "")
            << "delete at " << at << "; " << Joined(afterDelete.notes);

        std::vector<std::uint8_t> inserted = bytes;
        inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(at), kInserted);
        const Salvaged afterInsert = Salvage(dir.Write("inserted", inserted), format, options, dir.Path("out2"));
        ASSERT_TRUE(afterInsert.result.ok) << "insert at " << at << ": " << afterInsert.result.error;
        first = at;
        last = at;
        while (first > 0 && bytes[first - 1] == kInserted)
            --first;
        while (last < bytes.size() && bytes[last] == kInserted)
            ++last;
        // Inserted at k, the byte lies between k-1 and k: it touches what
        // holds both, an object whose stake runs from below k to above it.
        ASSERT_EQ(CheckSalvaged(objects, inserted, ReadItems(dir.Path("out2")), first, last, false), "")
            << "insert at " << at << "; " << Joined(afterInsert.notes);
    }
}

// Five bytes overwritten at every offset.
TEST_P(SalvageSweepTest, OverwrittenBytesLoseOnlyWhatTheyTouched)
{
    const Format format = GetParam();
    const Image image = SmallTape(format);
    const std::vector<Object> objects = Objects(image);
    TempDir dir;
    constexpr std::uint64_t kRun = 5;
    for (std::uint64_t at = 0; at < image.bytes.size(); ++at) {
        std::vector<std::uint8_t> damaged = image.bytes;
        const std::uint64_t to = std::min<std::uint64_t>(at + kRun, damaged.size());
        std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(at), damaged.begin() + static_cast<std::ptrdiff_t>(to),
                  kInserted);
        const Salvaged salvaged = Salvage(dir.Write("damaged", damaged), format, Options("aws"), dir.Path("out"));
        ASSERT_TRUE(salvaged.result.ok) << "overwrite at " << at << ": " << salvaged.result.error;
        ASSERT_EQ(CheckSalvaged(objects, damaged, ReadItems(dir.Path("out")), at, to, true), "")
            << "overwrite at " << at << "; " << Joined(salvaged.notes);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, SalvageSweepTest,
                         ::testing::Values(Format::Aws, Format::HetZlib, Format::Fkt, Format::Simh),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             std::string name(FormatName(info.param));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(SalvageTest, AnIntactImageSalvagesToThePlainConversion)
{
    TempDir dir;
    for (const Format format :
         {Format::Aws, Format::HetZlib, Format::HetBzip2, Format::BtZlib, Format::Fkt, Format::Simh}) {
        TapePlan plan(format);
        plan.MaxChunk(20000).Vol1("VOL001").Hdr("SALVAGE").TapeMark();
        plan.Blocks(30, 800, Fill::Text).Block(65535, Fill::Random).Block(50000, Fill::Zeros).TapeMark();
        plan.Eof("SALVAGE").TapeMark().TapeMark();
        const std::string image = dir.Write("image", Build(plan).bytes);
        for (const auto& [target, compression] :
             {std::pair{"aws", ""}, std::pair{"het", "zlib"}, std::pair{"het", "bzip2"}, std::pair{"simh", ""}}) {
            SCOPED_TRACE(std::string(FormatName(format)) + " to " + target + " " + compression);
            const CConvertOptions options = Options(target, compression);
            const CConvertResult plain = Convert(image, options, dir.Path("plain"),
                                                 nullptr, platform::OutputFile::EExisting::Replace);
            ASSERT_TRUE(plain.ok) << plain.error;
            const Salvaged salvaged = Salvage(image, format, options, dir.Path("salvaged"));
            ASSERT_TRUE(salvaged.result.ok) << salvaged.result.error;
            EXPECT_EQ(ReadFile(dir.Path("salvaged")), ReadFile(dir.Path("plain")));
            EXPECT_EQ(salvaged.notes, std::vector<std::string>{});
            EXPECT_EQ(salvaged.result.blocks, plain.blocks);
            EXPECT_EQ(salvaged.result.tapeMarks, plain.tapeMarks);
        }
    }
}

TEST(SalvageTest, EachGapIsToldWithWhereItIsAndWhatWasLost)
{
    TapePlan plan(Format::Aws);
    plan.Block(100, Fill::Text).Block(200, Fill::Text).TapeMark().Block(300, Fill::Text).Block(400, Fill::Text);
    plan.Block(500, Fill::Text).TapeMark().TapeMark();
    Image image = Build(plan);
    // The header of the 400-byte block breaks in place. The run found after
    // it names the length of the chunk before it, which puts that chunk's
    // start where the 300-byte block ends: that block is proven, the
    // 400-byte one lost.
    const std::uint64_t at = image.chunks[4].offset;
    image.InvalidateHeader(4);
    TempDir dir;
    const Salvaged salvaged =
        Salvage(dir.Write("damaged", image.bytes), Format::Aws, Options("aws"), dir.Path("out"));
    ASSERT_TRUE(salvaged.result.ok) << salvaged.result.error;
    ASSERT_EQ(salvaged.notes.size(), 1u);
    EXPECT_EQ(salvaged.notes[0], "gap at image offset " + std::to_string(at) +
                                     " in file 2, after block 1: 406 bytes skipped, at least 1 block and 0 "
                                     "tapemarks lost");
    EXPECT_EQ(SalvageSummaryText(salvaged.result, salvaged.totals),
              "salvaged 4 blocks and 3 tapemarks; 1 gap, 406 bytes skipped, at least 1 block and 0 tapemarks lost");
    const std::vector<TapeItem> items = ReadItems(dir.Path("out"));
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[3].data.size(), 300u);
    EXPECT_EQ(items[4].data.size(), 500u);

    // Cut inside the last block's data: the blocks before it stay, the gap
    // runs to the end.
    const Image whole = Build(plan);
    Image cut = whole;
    cut.CutInsideData(5);
    const Salvaged cutSalvage = Salvage(dir.Write("cut", cut.bytes), Format::Aws, Options("aws"), dir.Path("out2"));
    ASSERT_TRUE(cutSalvage.result.ok) << cutSalvage.result.error;
    EXPECT_EQ(cutSalvage.result.blocks, 4u);
    ASSERT_EQ(cutSalvage.notes.size(), 1u);
    EXPECT_NE(cutSalvage.notes[0].find("to the end of the image, at least 1 block"), std::string::npos)
        << cutSalvage.notes[0];
}

TEST(SalvageTest, ABlockThatDoesNotInflateIsLeftOutOrKeptAsStoredWhenAsked)
{
    TapePlan plan(Format::HetZlib);
    plan.Blocks(3, 800, Fill::Text).TapeMark();
    Image image = Build(plan);
    image.CorruptCompressedData(1);
    TempDir dir;
    const std::string path = dir.Write("damaged.het", image.bytes);

    const Salvaged left = Salvage(path, Format::HetZlib, Options("het"), dir.Path("left"));
    ASSERT_TRUE(left.result.ok) << left.result.error;
    EXPECT_EQ(left.result.blocks, 2u);
    ASSERT_EQ(left.notes.size(), 1u);
    EXPECT_EQ(left.notes[0], "file 1, block 2 (image offset " + std::to_string(image.chunks[1].offset) +
                                 "): the block cannot be decompressed; left out");

    const Salvaged kept = Salvage(path, Format::HetZlib, Options("het"), dir.Path("kept"), true);
    ASSERT_TRUE(kept.result.ok) << kept.result.error;
    EXPECT_EQ(kept.result.blocks, 3u);
    EXPECT_EQ(kept.totals.keptStored, 1u);
    // Kept as it was stored: its damaged stream is in the new image.
    const ChunkLayout& bad = image.chunks[1];
    const std::string stream(image.bytes.begin() + static_cast<std::ptrdiff_t>(bad.DataOffset()),
                             image.bytes.begin() + static_cast<std::ptrdiff_t>(bad.DataOffset() + bad.dataLength));
    EXPECT_NE(ReadFile(dir.Path("kept")).find(stream), std::string::npos);

    const Salvaged simh = Salvage(path, Format::HetZlib, Options("simh"), dir.Path("simh"), true);
    ASSERT_TRUE(simh.result.ok) << simh.result.error;
    EXPECT_EQ(simh.result.blocks, 2u);
    EXPECT_NE(simh.notes[0].find("left out (simh cannot hold a compressed block)"), std::string::npos);
}

}  // namespace
