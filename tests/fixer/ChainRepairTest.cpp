// The chain check and repair of one image: which images are intact, broken or
// not tape images at all, and exactly which bytes a repair leaves.

#include <gtest/gtest.h>

#include "tests/builder/TapeBuilder.h"
#include "tests/fixer/FixerProcess.h"
#include "tests/fixer/ScratchDir.h"

namespace fixertest {
namespace {

using tapebuild::Build;
using tapebuild::Format;
using tapebuild::Image;
using tapebuild::TapePlan;

enum class EVerdict { NotTape, Intact, Broken };

struct RepairCase {
    std::string name;
    Bytes input;
    EVerdict verdict;
    Bytes repaired;  // what a repair leaves; for the other verdicts the input
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }

Bytes Prefix(const Image& image, std::uint64_t size)
{
    return Bytes(image.bytes.begin(), image.bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

Bytes AwsTapeMarkOnly() { return {0x00, 0x00, 0x00, 0x00, 0x40, 0x00}; }

RepairCase Intact(std::string name, const Image& image) { return {std::move(name), image.bytes, EVerdict::Intact, image.bytes}; }

RepairCase NotTape(std::string name, Bytes bytes) { return {std::move(name), bytes, EVerdict::NotTape, bytes}; }

// An image broken by `damaged`, which a repair cuts back to the end of chunk
// `lastWhole` of the undamaged image.
RepairCase CutBackTo(std::string name, const Image& image, const Image& damaged, int lastWhole)
{
    return {std::move(name), damaged.bytes, EVerdict::Broken,
            Prefix(image, image.chunks[static_cast<std::size_t>(lastWhole)].EndOffset())};
}

// A labeled tape of the format with a few blocks in one file.
Image LabeledTape(Format format)
{
    TapePlan plan(format);
    plan.Vol1("VOL001").Hdr("PAYROLL.MASTER").TapeMark().Blocks(5, 800, tapebuild::Fill::Text).TapeMark();
    plan.Eof("PAYROLL.MASTER").TapeMark().TapeMark();
    return Build(plan);
}

std::vector<RepairCase> FormatCases()
{
    std::vector<RepairCase> cases;
    const std::pair<Format, const char*> formats[] = {{Format::Aws, "Aws"},       {Format::HetZlib, "HetZlib"},
                                                      {Format::HetBzip2, "HetBzip2"}, {Format::BtZlib, "BtZlib"},
                                                      {Format::BtHw, "BtHw"},     {Format::Fkt, "Fkt"}};
    for (const auto& [format, label] : formats) {
        const Image tape = LabeledTape(format);
        const std::string name = label;
        const int last = static_cast<int>(tape.chunks.size()) - 1;
        cases.push_back(Intact(name + "EndsAtEndOfFile", tape));
        cases.push_back(CutBackTo(name + "FollowedByZeros", tape, Image(tape).AppendZeros(12), last));
        cases.push_back(CutBackTo(name + "CutInsideLastHeader", tape, Image(tape).CutInsideHeader(last, 3), last - 1));
        cases.push_back(CutBackTo(name + "InvalidHeaderInTheMiddle", tape, Image(tape).InvalidateHeader(5), 4));
        // A last chunk with less data than it announces (a copy that
        // stopped early) breaks the chain before it.
        cases.push_back(CutBackTo(name + "LastDataCutShort", tape, Image(tape).CutInsideData(last - 2), last - 3));
        cases.push_back(
            CutBackTo(name + "LastDataCutAfterItsHeader", tape, Image(tape).CutInsideData(last - 2, 0), last - 3));
    }
    return cases;
}

std::vector<RepairCase> AwsCases()
{
    std::vector<RepairCase> cases;
    TapePlan simple(Format::Aws);
    simple.Blocks(3, 80).TapeMark();
    const Image tape = Build(simple);
    const int tapeMark = 3;

    for (std::uint8_t n = 1; n <= 5; ++n) {
        Bytes stray(n, 0x5A);
        cases.push_back(
            CutBackTo("StrayBytes" + std::to_string(n), tape, Image(tape).AppendBytes(stray), tapeMark));
    }
    cases.push_back(CutBackTo("SixZeroBytes", tape, Image(tape).AppendZeros(6), tapeMark));

    // A whole block, then a block split over four chunks whose third chunk
    // breaks: the file ends after the whole block, the first two segments go.
    TapePlan split(Format::Aws);
    split.Block(80).Block(400, tapebuild::Fill::Pattern, {.maxChunk = 100});
    const Image splitTape = Build(split);
    cases.push_back(CutBackTo("BreakAfterBeginAndMiddleSegments", splitTape, Image(splitTape).BreakSplitBlock(1, 2), 0));
    // The same with the break at the block's last chunk.
    cases.push_back(CutBackTo("BreakAtLastSegment", splitTape, Image(splitTape).BreakSplitBlock(1, 3), 0));
    // A chain that ends after a block's first segments is not broken: only a
    // bad header is.
    cases.push_back(Intact("EndsAfterMiddleSegment", Image(splitTape).CutAt(splitTape.chunks[3].EndOffset())));

    // No block of the file is ever complete: a lone tapemark is left.
    TapePlan firstSplit(Format::Aws);
    firstSplit.Block(300, tapebuild::Fill::Pattern, {.maxChunk = 100}).TapeMark().Block(80);
    const Image firstSplitTape = Build(firstSplit);
    cases.push_back({"FirstBlockBrokenBeforeItsEnd", Image(firstSplitTape).BreakSplitBlock(0, 2).bytes,
                     EVerdict::Broken, AwsTapeMarkOnly()});
    cases.push_back({"FirstBlockCutInsideItsLastHeader", Image(firstSplitTape).CutInsideHeader(2, 5).bytes,
                     EVerdict::Broken, AwsTapeMarkOnly()});
    // A split block that ends, then a tapemark: cut after the tapemark.
    cases.push_back(CutBackTo("BreakAfterTapeMark", firstSplitTape, Image(firstSplitTape).InvalidateHeader(4), 3));
    cases.push_back(CutBackTo("BreakAfterBlockEnd", firstSplitTape, Image(firstSplitTape).InvalidateHeader(3), 2));

    // Previous lengths are never compared with the chunk before.
    cases.push_back(Intact("WrongPreviousLength", Image(tape).RebuildHeader(2, 80, 4321, 0xA0, 0)));
    // The spare flag is accepted and ignored.
    TapePlan spare(Format::Aws);
    spare.Block(80, tapebuild::Fill::Pattern, {.spareFlag = true}).TapeMark();
    cases.push_back(Intact("SpareFlag", Build(spare)));
    // Compression flags that must never combine break the chain.
    cases.push_back(CutBackTo("HetAndBusTechFlagsTogether", tape, Image(tape).RebuildHeader(2, 80, 80, 0xA1, 0x80), 1));
    cases.push_back(CutBackTo("TapeMarkWithData", tape, Image(tape).RebuildHeader(1, 80, 80, 0x40, 0), 0));
    // The same flags as the blocks before, but no data: a whole block must
    // carry data.
    cases.push_back(CutBackTo("WholeBlockWithoutData", tape, Image(tape).RebuildHeader(2, 0, 80, 0xA0, 0), 1));
    return cases;
}

std::vector<RepairCase> FakeTapeCases()
{
    std::vector<RepairCase> cases;
    TapePlan simple(Format::Fkt);
    simple.Blocks(3, 80).TapeMark();
    const Image tape = Build(simple);
    cases.push_back(CutBackTo("FktCheckFieldMismatch", tape, Image(tape).BadCheckField(2), 1));
    cases.push_back(CutBackTo("FktCheckFieldOfTapeMark", tape, Image(tape).BadCheckField(3), 2));
    for (std::uint32_t kept : {1u, 6u, 11u})
        cases.push_back(CutBackTo("FktHeaderCutTo" + std::to_string(kept), tape,
                                  Image(tape).AppendBytes(Bytes(kept, '0')), 3));
    cases.push_back(Intact("FktWrongPreviousLength", Image(tape).RebuildHeader(1, 80, 0x1234)));

    // Twelve '0' characters are a FakeTape tapemark: a text file that starts
    // so is walked as a tape and cut after it.
    cases.push_back({"TextStartingWithTwelveZeros", TextBytes("000000000000 and then some text\n"), EVerdict::Broken,
                     TextBytes("000000000000")});
    cases.push_back(Intact("TextOfTwelveZerosOnly", Image{Format::Fkt, TextBytes("000000000000"), {}, {}}));
    return cases;
}

std::vector<RepairCase> NotTapeCases()
{
    return {
        NotTape("StartsWith0000ButCheckFails", TextBytes("0000000A000B and more")),
        NotTape("StartsWith0000NotHex", TextBytes("00000G0A000A and more")),
        NotTape("ZeroPreviousLengthInvalidFlags", Bytes{0x50, 0x00, 0x00, 0x00, 0xA4, 0x00, 1, 2, 3, 4, 5, 6}),
        NotTape("ZeroPreviousLengthAllZero", Bytes(64, 0x00)),
        NotTape("NonZeroPreviousLength", Bytes{0x50, 0x00, 0x20, 0x00, 0xA0, 0x00, 9, 9, 9, 9, 9, 9}),
        NotTape("PlainText", TextBytes("Dear diary, today I fixed a tape.\n")),
    };
}

// Images larger than the walker's 1 MiB buffer: headers that straddle the end
// of a buffer, and large chunks (whose headers are read alone) mixed with small
// ones (read out of a buffer).
std::vector<RepairCase> BufferCases()
{
    std::vector<RepairCase> cases;
    constexpr std::uint64_t kBuffer = 1u << 20;
    for (const std::uint64_t startAt : {kBuffer - 3, kBuffer - 5, kBuffer - 1, kBuffer}) {
        // 80-byte blocks up to just before the boundary, then one block sized
        // so that the next header starts at startAt.
        TapePlan plan(Format::Aws);
        const std::uint64_t blocks = (startAt - 200) / 86;
        plan.Blocks(blocks, 80);
        plan.Block(static_cast<std::size_t>(startAt - blocks * 86 - 6));
        plan.Blocks(3, 80).TapeMark();
        const Image tape = Build(plan);
        const int straddling = static_cast<int>(blocks) + 1;
        if (tape.chunks[static_cast<std::size_t>(straddling)].offset != startAt)
            throw std::logic_error("boundary image not laid out as planned");
        const std::string at = "HeaderAt1MiBMinus" + std::to_string(kBuffer - startAt);
        cases.push_back(Intact(at, tape));
        cases.push_back(CutBackTo(at + "Invalid", tape, Image(tape).InvalidateHeader(straddling), straddling - 1));
        cases.push_back(CutBackTo(at + "NextInvalid", tape, Image(tape).InvalidateHeader(straddling + 1), straddling));
        cases.push_back(CutBackTo(at + "CutInside", tape, Image(tape).CutAt(startAt + 2), straddling - 1));
    }
    TapePlan mixed(Format::Aws);
    mixed.Blocks(20, 65535).Blocks(30000, 80).Block(200000).Blocks(5, 80).TapeMark();
    const Image mixedTape = Build(mixed);
    const int last = static_cast<int>(mixedTape.chunks.size()) - 1;
    cases.push_back(Intact("LargeThenSmallChunks", mixedTape));
    cases.push_back(CutBackTo("LargeThenSmallChunksBrokenAtEnd", mixedTape, Image(mixedTape).AppendZeros(6), last));
    cases.push_back(CutBackTo("LargeThenSmallChunksBrokenInTheMiddle", mixedTape, Image(mixedTape).InvalidateHeader(20000), 19999));
    cases.push_back(CutBackTo("BrokenInsideSplitLargeBlock", mixedTape,
                              Image(mixedTape).BreakSplitBlock(30020, 2), 30019));
    return cases;
}

std::vector<RepairCase> AllCases()
{
    std::vector<RepairCase> all;
    for (auto* make : {&FormatCases, &AwsCases, &FakeTapeCases, &NotTapeCases, &BufferCases}) {
        std::vector<RepairCase> some = make();
        std::move(some.begin(), some.end(), std::back_inserter(all));
    }
    return all;
}

class FixerRepair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(FixerRepair, ListsAndLeavesExactlyTheExpectedBytes)
{
    const RepairCase& c = GetParam();
    const char* prefixes[] = {".. ", "OK ", "!! "};
    const int expectedStatus = c.verdict == EVerdict::Broken ? 1 : 0;
    CScratchDir dir;
    dir.Write("image.tap", c.input);

    const CFixerResult ro = RunFixer({"/r", "/v", "image.tap"}, dir.Root());
    EXPECT_EQ(ro.exitCode, expectedStatus);
    EXPECT_EQ(ro.out, (c.verdict == EVerdict::Broken ? "/r " : prefixes[static_cast<int>(c.verdict)]) +
                          dir.Path("image.tap") + "\n");
    EXPECT_EQ(ro.err, "");
    EXPECT_EQ(dir.Read("image.tap"), c.input) << "read-only run changed the file";

    const CFixerResult rw = RunFixer({"/v", "image.tap"}, dir.Root());
    EXPECT_EQ(rw.exitCode, expectedStatus);
    EXPECT_EQ(rw.out, prefixes[static_cast<int>(c.verdict)] + dir.Path("image.tap") + "\n");
    EXPECT_EQ(rw.err, "");
    EXPECT_EQ(dir.Read("image.tap"), c.repaired);

    // A repaired image is intact.
    if (c.verdict == EVerdict::Broken) {
        const CFixerResult again = RunFixer({"/v", "image.tap"}, dir.Root());
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_EQ(again.out, "OK " + dir.Path("image.tap") + "\n");
        EXPECT_EQ(dir.Read("image.tap"), c.repaired);
    }
}

INSTANTIATE_TEST_SUITE_P(Images, FixerRepair, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<RepairCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fixertest
