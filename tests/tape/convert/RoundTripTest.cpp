// Every source format to every target and back: the same blocks and
// tapemarks in the same order, blocks of the sizes where formats differ
// included, split into the chunks the target's chunk size asks for.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/common/TempDir.h"
#include "tests/tape/convert/ConvertFixture.h"

using namespace tapebuild;
using namespace convertfix;

namespace {

struct Target {
    const char* name;
    const char* compression;  // "" for the target's only one
};

void PrintTo(const Target& target, std::ostream* os) { *os << target.name << ' ' << target.compression; }

const Format kSources[] = {Format::Aws, Format::HetZlib, Format::HetBzip2, Format::BtZlib, Format::Fkt, Format::Simh};
const Target kTargets[] = {{"aws", ""}, {"het", "zlib"}, {"het", "bzip2"}, {"het", "none"}, {"faketape", ""}, {"simh", ""}};

// The target that takes an image back to its source's format (Bus-Tech
// zlib, which is no target, goes back to HET zlib, its nearest).
Target BackTarget(Format source)
{
    switch (source) {
    case Format::HetZlib:
    case Format::BtZlib: return {"het", "zlib"};
    case Format::HetBzip2: return {"het", "bzip2"};
    case Format::Fkt: return {"faketape", ""};
    case Format::Simh: return {"simh", ""};
    default: return {"aws", ""};
    }
}

bool SourceHolds(Format format, std::size_t size)
{
    if (IsFakeTape(format))
        return size >= 1 && size <= kMaxChunkData;
    if (format == Format::Simh)
        return size >= 1;
    return size >= 1 || DefaultCompression(format) != Compression::None;
}

bool TargetHolds(const Target& target, std::size_t size)
{
    const CConvertOptions options = Options(target.name, target.compression);
    const CConvertCompression& compression =
        options.compression ? *options.compression : options.target->compressions.front();
    return size <= options.target->maxBlock && (size >= 1 || compression.compression != Compression::None);
}

using Param = std::tuple<Format, Target>;

class ConvertRoundTripTest : public ::testing::TestWithParam<Param> {};

TEST_P(ConvertRoundTripTest, BlocksAndTapeMarksComeBackAsWritten)
{
    const auto& [source, target] = GetParam();
    const Target back = BackTarget(source);
    auto fits = [&](std::size_t size) {
        return SourceHolds(source, size) && TargetHolds(target, size) && TargetHolds(back, size);
    };

    // Source chunks of 20,000 bytes; the target's of 30,000 split the same
    // blocks elsewhere.
    TapePlan plan(source);
    plan.MaxChunk(20000).Vol1("VOL001").Hdr("ROUND.TRIP").TapeMark();
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{80}, std::size_t{65535},
                                   std::size_t{65536}, std::size_t{2097152}})
        if (fits(size))
            plan.Block(size, Fill::Pattern);
    plan.Blocks(40, 800, Fill::Text);
    if (fits(100000))
        plan.Block(100000, Fill::Random);  // stored plain where compressing does not shrink it
    plan.Block(50000, Fill::Zeros).TapeMark();
    plan.Eof("ROUND.TRIP").TapeMark().TapeMark();
    const Image image = Build(plan);

    TempDir dir;
    const std::string original = dir.Write("original", image.bytes);
    CConvertOptions there = Options(target.name, target.compression);
    if (there.target->chunked)
        there.maxChunk = 30000;
    const CConvertResult first = Convert(original, there, dir.Path("there"));
    ASSERT_TRUE(first.ok) << first.error;
    const CConvertResult second = Convert(dir.Path("there"), Options(back.name, back.compression), dir.Path("back"));
    ASSERT_TRUE(second.ok) << second.error;

    const std::vector<TapeItem> planned = PlannedItems(image);
    EXPECT_EQ(ReadItems(dir.Path("there")), planned);
    EXPECT_EQ(ReadItems(dir.Path("back")), planned);
    const auto tapeMarks = static_cast<std::uint64_t>(
        std::count_if(planned.begin(), planned.end(), [](const TapeItem& item) { return item.tapeMark; }));
    EXPECT_EQ(first.tapeMarks, tapeMarks);
    EXPECT_EQ(first.blocks, planned.size() - tapeMarks);

    const std::vector<std::uint32_t> lengths = ChunkLengths(dir.Path("there"));
    const std::uint32_t longest = *std::max_element(lengths.begin(), lengths.end());
    EXPECT_LE(longest, there.target->chunked ? 30000u : kMaxChunkData);
    if (there.target->chunked && target.compression != std::string("bzip2") && target.compression != std::string("zlib"))
        EXPECT_EQ(longest, 30000u);  // the 65,535-byte block, split
}

std::string Name(const ::testing::TestParamInfo<Param>& info)
{
    const auto& [source, target] = info.param;
    std::string name = std::string(FormatName(source)) + "_to_" + target.name + target.compression;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryPair, ConvertRoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(kSources), ::testing::ValuesIn(kTargets)), Name);

}  // namespace
