// The kernel ring reads each piece as pread would, and can be used batch
// after batch.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/ScatteredReader.h"
#include "tests/common/TempDir.h"

namespace {

// Each byte depends on its position, and the pattern shifts every 256 bytes, so a piece read from
// the wrong offset shows different bytes.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 256) & 0xFF);
    return bytes;
}

// Skips instead of failing where OpenRingReader gives nothing. ReadPieces puts piece k at k *
// piece size in out and its count into got[k].
TEST(RingReader, ReadsEachPieceAsPreadWould)
{
    const auto reader = platform::OpenRingReader(8);
    if (!reader)
        GTEST_SKIP() << "the kernel gives no I/O ring here";
    ASSERT_GE(reader->Capacity(), 8u);
    TempDir dir;
    const std::string content = Pattern(10000);
    dir.Write("image.bin", content);
    const int fd = ::open((dir / "image.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);

    // Across a page boundary, cut by the end of the file, at it and beyond.
    const std::vector<std::int64_t> offsets = {0, 4093, 9997, 10000, 20000, 512};
    // With 6-byte pieces, 4093 spans 4093 to 4098, 9997 gets 3 bytes, 10000 and 20000 get 0, and
    // 512 comes last, after larger offsets.
    constexpr std::size_t kPiece = 6;
    // Many rounds, so that the ring's indices wrap around.
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> out(offsets.size() * kPiece, 0xFF);
        // Prefilled with 99, which no read of 6 bytes can report, so a piece whose count was never
        // written is caught.
        std::vector<int> got(offsets.size(), 99);
        ASSERT_TRUE(reader->ReadPieces(fd, offsets.data(), offsets.size(), kPiece, out.data(), got.data()));
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            SCOPED_TRACE("round " + std::to_string(round) + ", offset " + std::to_string(offsets[k]));
            std::vector<std::uint8_t> expected(kPiece);
            const ssize_t n = ::pread(fd, expected.data(), kPiece, offsets[k]);
            // The count must equal pread's, and only that many bytes of the piece are compared.
            ASSERT_EQ(got[k], n);
            EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(k * kPiece),
                                                out.begin() + static_cast<std::ptrdiff_t>(k * kPiece) + n),
                      std::vector<std::uint8_t>(expected.begin(), expected.begin() + n));
        }
    }
    ::close(fd);
}

TEST(RingReader, AFailingPieceFailsAlone)
{
    const auto reader = platform::OpenRingReader(4);
    if (!reader)
        GTEST_SKIP() << "the kernel gives no I/O ring here";
    TempDir dir;
    dir.Write("image.bin", Pattern(100));
    const int fd = ::open((dir / "image.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A negative offset is refused by the kernel for that read only.
    const std::vector<std::int64_t> offsets = {10, -6, 20};
    std::vector<std::uint8_t> out(offsets.size() * 4);
    std::vector<int> got(offsets.size(), 99);
    ASSERT_TRUE(reader->ReadPieces(fd, offsets.data(), offsets.size(), 4, out.data(), got.data()));
    // Only the piece at the negative offset reports -1. The third piece still lands at out[8],
    // holding the byte at offset 20.
    EXPECT_EQ(got, (std::vector<int> {4, -1, 4}));
    EXPECT_EQ(out[8], static_cast<std::uint8_t>(Pattern(100)[20]));
    ::close(fd);
}

TEST(RingReader, MorePiecesThanItHoldsAreRefused)
{
    const auto reader = platform::OpenRingReader(2);
    if (!reader)
        GTEST_SKIP() << "the kernel gives no I/O ring here";
    // One piece more than Capacity, so the whole batch is refused.
    const std::vector<std::int64_t> offsets(reader->Capacity() + 1, 0);
    std::vector<std::uint8_t> out(offsets.size());
    std::vector<int> got(offsets.size());
    EXPECT_FALSE(reader->ReadPieces(0, offsets.data(), offsets.size(), 1, out.data(), got.data()));
}

}  // namespace
