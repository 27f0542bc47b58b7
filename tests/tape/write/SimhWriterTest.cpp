// Writing SIMH images: each block one record between two equal lengths, odd
// records padded, tapemarks and markers as single words; the streaming
// writer and the builder give the same bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "tape/write/TapeWriter.h"
#include "tests/builder/PlanWriter.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/common/TempDir.h"

namespace {

using tapebuild::Build;
using tapebuild::Fill;
using tapebuild::Format;
using tapebuild::TapePlan;
using Bytes = std::vector<std::uint8_t>;

// The value as 4 bytes, lowest byte first.
Bytes Le32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Reads the whole file as bytes.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SimhWriter, RecordsTapeMarksAndMarkersAsTheFormatSays)
{
    TapePlan plan(Format::Simh);
    // A 3-byte record, a tape mark, a marker word, a 2-byte record of class 8, then end of medium.
    plan.BytesBlock({1, 2, 3}).TapeMark().Marker(0xFFFFFFFE).BytesBlock({9, 8}, {.recordClass = 8}).EndOfMedium();
    const tapebuild::Image image = Build(plan);
    Bytes want;
    // The 3-byte record is its length, the data, one pad byte and the length again; the tape mark
    // is a zero word, the marker its own value, the class-8 record has 8 in the top 4 bits of each
    // length word (0x80000000 | 2), and end of medium is 0xFFFFFFFF.
    for (const Bytes& part : {Le32(3), Bytes{1, 2, 3, 0}, Le32(3), Le32(0), Le32(0xFFFFFFFE), Le32(0x80000002),
                              Bytes{9, 8}, Le32(0x80000002), Le32(0xFFFFFFFF)})
        want.insert(want.end(), part.begin(), part.end());
    EXPECT_EQ(image.bytes, want);
    // Only the two records and the tape mark become chunks; the marker and end of medium do not.
    ASSERT_EQ(image.chunks.size(), 3u);
    EXPECT_EQ(image.chunks[0].headerSize, 4u);
    // The trailer is the pad byte plus the closing length word, so the record ends at 4 + 3 + 5 =
    // 12.
    EXPECT_EQ(image.chunks[0].trailerSize, 5u);
    EXPECT_EQ(image.chunks[0].EndOffset(), 12u);
    EXPECT_EQ(image.chunks[1].kind, ckTapeMark);
    // 12 for the record, 4 for the tape mark and 4 for the marker word put the second record at
    // offset 20.
    EXPECT_EQ(image.chunks[2].offset, 20u);
}

TEST(SimhWriter, LongRecordsAreOneRecord)
{
    for (const std::size_t size : {std::size_t{65535}, std::size_t{65536}, std::size_t{2097152}}) {
        SCOPED_TRACE(size);
        const tapebuild::Image image = Build(TapePlan(Format::Simh).Block(size, Fill::Pattern));
        // Two length words plus the data, and one pad byte only for an odd size.
        ASSERT_EQ(image.bytes.size(), 4 + size + (size & 1) + 4);
        EXPECT_EQ(Bytes(image.bytes.begin(), image.bytes.begin() + 4), Le32(static_cast<std::uint32_t>(size)));
        EXPECT_EQ(Bytes(image.bytes.end() - 4, image.bytes.end()), Le32(static_cast<std::uint32_t>(size)));
        ASSERT_EQ(image.chunks.size(), 1u);
    }
}

TEST(SimhWriter, StreamingWriterGivesTheBuildersBytes)
{
    TempDir dir;
    TapePlan plan(Format::Simh);
    // The plan has a VOL1 label, text, random and hole fills, a marker, tape marks and end of
    // medium, so the streaming writer is compared on every kind of item.
    plan.Vol1("SIMH01").Block(81, Fill::Text).Block(70000, Fill::Random).TapeMark().Block(100, Fill::Hole);
    plan.Marker(0xFFFFFFFE).TapeMark().TapeMark().EndOfMedium();
    const std::string path = dir.Path() + "/out.tap";
    tapebuild::WritePlan(plan, path);
    EXPECT_EQ(ReadFile(path), Build(plan).bytes);
}

TEST(SimhWriter, RefusesWhatTheFormatCannotHold)
{
    // SIMH refuses compression, class 14 (while class 8 is accepted), a zero-length record, whose
    // length word would read as a tape mark, a marker on an AWS image, and the marker value 80.
    EXPECT_THROW((void)Build(TapePlan(Format::Simh).Block(10, Fill::Zeros, {.compression = tapewrite::Compression::HetZlib})),
                 std::invalid_argument);
    EXPECT_THROW((void)Build(TapePlan(Format::Simh).Block(10, Fill::Zeros, {.recordClass = 14})), std::invalid_argument);
    EXPECT_THROW((void)Build(TapePlan(Format::Simh).Block(0)), std::invalid_argument);
    EXPECT_THROW((void)Build(TapePlan(Format::Aws).Marker(0xFFFFFFFE)), std::invalid_argument);
    EXPECT_THROW((void)Build(TapePlan(Format::Simh).Marker(80)), std::invalid_argument);
    // The format is found by the name "simh", uses the ".tap" extension, and its descriptor is the
    // kSimhTapeFormat object itself.
    EXPECT_EQ(tapewrite::ParseFormat("simh"), Format::Simh);
    EXPECT_EQ(tapewrite::FormatExtension(Format::Simh), ".tap");
    EXPECT_EQ(&tapewrite::FormatDescriptor(Format::Simh), &kSimhTapeFormat);
}

}  // namespace
