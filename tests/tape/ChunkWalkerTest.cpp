// The buffered walk must see exactly what one header read and one seek per
// chunk would see, wherever chunks fall against its buffer.

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/File.h"
#include "tape/ChunkWalker.h"

namespace {

// What one header read saw: where the walk stood, how many header bytes came, and those bytes. The
// defaulted == lets two whole walks be compared at once.
struct Step {
    std::int64_t position;
    std::size_t got;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Step&) const = default;
};

// The first two header bytes are the chunk's data length, little-endian, so a chunk carries at
// most 65535 data bytes.
std::uint16_t LengthOf(const std::uint8_t* hdr) { return static_cast<std::uint16_t>(hdr[0] | (hdr[1] << 8)); }

// One read(2) of the header and one lseek(2) past the data per chunk.
std::vector<Step> NaiveWalk(const std::string& path, std::size_t hdrSize)
{
    std::vector<Step> steps;
    int fd = ::open(path.c_str(), O_RDONLY);
    std::int64_t position = 0;
    for (;;) {
        std::vector<std::uint8_t> hdr(hdrSize);
        ssize_t n = ::read(fd, hdr.data(), hdrSize);
        // A failed read counts as zero bytes. The short header is recorded first and then ends the
        // walk.
        hdr.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        steps.push_back({position, hdr.size(), hdr});
        if (hdr.size() < hdrSize)
            break;
        // lseek skips the data and gives the offset of the next header, even past the end of the
        // file, where the next read then gets 0 bytes.
        position = ::lseek(fd, LengthOf(hdr.data()), SEEK_CUR);
    }
    ::close(fd);
    return steps;
}

std::vector<Step> BufferedWalk(const std::string& path, std::size_t hdrSize)
{
    std::vector<Step> steps;
    platform::File file;
    EXPECT_TRUE(file.OpenExclusive(path, platform::Access::Read));
    CChunkWalker walker(file, hdrSize);
    for (;;) {
        // The position is taken before each header, so both walks record where each header
        // started.
        const std::int64_t position = walker.Position();
        std::vector<std::uint8_t> hdr(hdrSize);
        std::size_t got = 0;
        EXPECT_TRUE(walker.ReadHeader(hdr.data(), &got));
        hdr.resize(got);
        steps.push_back({position, got, hdr});
        if (got < hdrSize)
            break;
        walker.Skip(LengthOf(hdr.data()));
    }
    return steps;
}

// A chain of headers whose lengths mix small chunks with ones large enough to
// be skipped unread, cut at an arbitrary byte.
std::vector<std::uint8_t> MakeImage(std::mt19937& rng, std::size_t hdrSize, std::size_t chunks)
{
    std::vector<std::uint8_t> image;
    // Two chunks in ten get a length from kLargeChunk up to 65535, the rest 0 to 300. The header
    // bytes after the length are random, and the data is filled with 0xEE.
    std::uniform_int_distribution<int> small(0, 300), large(CChunkWalker::kLargeChunk, 65535), pick(0, 9),
        byte(0, 255);
    for (std::size_t i = 0; i < chunks; ++i) {
        const int len = pick(rng) < 2 ? large(rng) : small(rng);
        image.push_back(static_cast<std::uint8_t>(len & 0xFF));
        image.push_back(static_cast<std::uint8_t>(len >> 8));
        for (std::size_t k = 2; k < hdrSize; ++k)
            image.push_back(static_cast<std::uint8_t>(byte(rng)));
        image.resize(image.size() + static_cast<std::size_t>(len), 0xEE);
    }
    // The cut can land inside a header, which leaves a short final header, or at 0, which leaves
    // an empty file.
    std::uniform_int_distribution<std::size_t> cut(0, image.size());
    image.resize(cut(rng));
    return image;
}

TEST(ChunkWalker, MatchesOneReadAndOneSeekPerChunk)
{
    // The fixed seed makes every run build the same images. Each round adds 40 chunks, from 200 up
    // to 1760 in round 39.
    std::mt19937 rng(20261216);
    const std::string path = ::testing::TempDir() + "walker_image.bin";
    for (std::size_t hdrSize : {std::size_t{6}, std::size_t{12}}) {
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE("header size " + std::to_string(hdrSize) + ", round " + std::to_string(round));
            const auto image = MakeImage(rng, hdrSize, 200 + static_cast<std::size_t>(round) * 40);
            FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(image.data(), 1, image.size(), f);
            std::fclose(f);
            // Both walks read the same rewritten file, and their whole step lists must match, the
            // final short read included.
            ASSERT_EQ(BufferedWalk(path, hdrSize), NaiveWalk(path, hdrSize));
        }
    }
    std::remove(path.c_str());
}

// On an empty file ReadHeader still succeeds and sets got to 0 rather than leaving the 99.
TEST(ChunkWalker, EmptyFileGivesNothing)
{
    const std::string path = ::testing::TempDir() + "walker_empty.bin";
    std::fclose(std::fopen(path.c_str(), "wb"));
    platform::File file;
    ASSERT_TRUE(file.OpenExclusive(path, platform::Access::Read));
    CChunkWalker walker(file, 6);
    std::uint8_t hdr[6];
    std::size_t got = 99;
    ASSERT_TRUE(walker.ReadHeader(hdr, &got));
    EXPECT_EQ(got, 0u);
    std::remove(path.c_str());
}

}  // namespace
