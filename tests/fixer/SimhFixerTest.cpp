// Ordamend64 on SIMH images: the chain of lengths (every record's trailing
// length equals its leading one) is checked, a broken image is cut back to
// its last whole record or tapemark, /r only lists it, and what follows the
// end-of-medium marker is left alone.

#include <gtest/gtest.h>

#include "tests/builder/TapeBuilder.h"
#include "tests/fixer/FixerProcess.h"
#include "tests/fixer/ScratchDir.h"

namespace fixertest {
namespace {

using tapebuild::Build;
using tapebuild::Fill;
using tapebuild::Format;
using tapebuild::Image;
using tapebuild::TapePlan;

Bytes Prefix(const Image& image, std::uint64_t size)
{
    return Bytes(image.bytes.begin(), image.bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

Image SimhTape()
{
    TapePlan plan(Format::Simh);
    plan.Block(81, Fill::Text).Block(65536, Fill::Random).TapeMark().Block(2097152, Fill::Pattern);
    plan.Block(7, Fill::Zeros, {.recordClass = 8}).Marker(0xFFFFFFFE).Block(100).TapeMark();
    return Build(plan);
}

TEST(SimhFixer, AnIntactImageIsLeftAsItIs)
{
    CScratchDir dir;
    const Image image = SimhTape();
    dir.Write("a.tap", image.bytes);
    Image ended = SimhTape();
    ended.AppendBytes({0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56});  // end of medium, then anything
    dir.Write("b.img", ended.bytes);
    const CFixerResult r = RunFixer({"/v", "a.tap", "b.img"}, dir.Root());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "OK " + dir.Path("a.tap") + "\nOK " + dir.Path("b.img") + "\n");
    EXPECT_EQ(dir.Read("a.tap"), image.bytes);
    EXPECT_EQ(dir.Read("b.img"), ended.bytes);
}

TEST(SimhFixer, ATruncatedTailIsCutBackToTheLastWholeRecord)
{
    const Image image = SimhTape();
    struct Cut {
        const char* name;
        std::uint64_t at;
        std::uint64_t keep;
    };
    const Cut cuts[] = {
        {"inside a 2,097,152-byte record", image.chunks[3].DataOffset() + 1000000, image.chunks[2].EndOffset()},
        {"inside a trailing length", image.chunks[1].EndOffset() - 2, image.chunks[0].EndOffset()},
        {"inside a leading length after a gap", image.chunks[5].offset + 3, image.chunks[4].EndOffset()},
        {"between the data and the trailing length", image.chunks[4].EndOffset() - 4, image.chunks[3].EndOffset()},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        CScratchDir dir;
        dir.Write("t.tap", Prefix(image, cut.at));
        const CFixerResult listed = RunFixer({"/r", "t.tap"}, dir.Root());
        EXPECT_EQ(listed.exitCode, 1);
        EXPECT_EQ(listed.out, "/r " + dir.Path("t.tap") + "\n");
        EXPECT_EQ(dir.Read("t.tap"), Prefix(image, cut.at));

        const CFixerResult r = RunFixer({"t.tap"}, dir.Root());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "!! " + dir.Path("t.tap") + "\n");
        EXPECT_EQ(dir.Read("t.tap"), Prefix(image, cut.keep));
    }
}

TEST(SimhFixer, ARecordWithAWrongTrailerIsCutOff)
{
    TapePlan plan(Format::Simh);
    plan.Block(80).Block(70000);
    const Image image = Build(plan);
    CScratchDir dir;
    // The second record's trailing length differs: the first record is whole.
    Image broken = image;
    broken.bytes[image.chunks[1].EndOffset() - 1] = 0x7F;
    dir.Write("t.tap", broken.bytes);
    EXPECT_EQ(RunFixer({"t.tap"}, dir.Root()).exitCode, 1);
    EXPECT_EQ(dir.Read("t.tap"), Prefix(image, image.chunks[0].EndOffset()));
    // A leading tapemark and a record cut short: the tapemark stays.
    TapePlan marked(Format::Simh);
    marked.TapeMark().Block(300);
    const Image tape = Build(marked);
    dir.Write("m.tap", Prefix(tape, tape.chunks[1].EndOffset()));
    dir.Write("c.tap", Prefix(tape, tape.chunks[1].EndOffset() - 1));
    EXPECT_EQ(RunFixer({"/v", "m.tap"}, dir.Root()).exitCode, 0);
    EXPECT_EQ(RunFixer({"c.tap"}, dir.Root()).exitCode, 0);  // its first record is cut: no SIMH image
}

TEST(SimhFixer, ATrailingLengthThatDiffersBreaksTheChain)
{
    const Image image = SimhTape();
    Image broken = image;
    broken.bytes[image.chunks[4].EndOffset() - 4] ^= 0x02;
    CScratchDir dir;
    dir.Write("t.tap", broken.bytes);
    const CFixerResult r = RunFixer({"t.tap"}, dir.Root());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(dir.Read("t.tap"), Prefix(image, image.chunks[3].EndOffset()));
}

}  // namespace
}  // namespace fixertest
