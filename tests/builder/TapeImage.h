#pragma once
// A built tape image in memory: its bytes, where every chunk and block lies,
// and the damage operations tests use to break it precisely.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tape/format/ChunkHdr.h"
#include "tape/write/ChunkEncoder.h"
#include "tests/builder/TapeFormat.h"

namespace tapebuild {

using tapewrite::ChunkLayout;  // one chunk as built; its block indexes Image::blocks

// One block as built.
struct BlockLayout {
    int firstChunk = 0;
    int chunkCount = 0;
    int file = 0;
    Compression compression = Compression::None;
    std::vector<std::uint8_t> data;    // the logical contents
    std::vector<std::uint8_t> stored;  // what the chunks carry (== data when not compressed)
};

class Image {
public:
    Format format = Format::Aws;
    std::vector<std::uint8_t> bytes;
    std::vector<ChunkLayout> chunks;  // as built; damage operations leave it alone
    std::vector<BlockLayout> blocks;

    // Index of the chunk that holds the n-th tapemark (0-based), or -1.
    [[nodiscard]] int TapeMarkChunk(int n) const;
    [[nodiscard]] std::size_t Size() const { return bytes.size(); }

    // ---- damage: every operation changes `bytes` only and throws
    // std::out_of_range when asked for a chunk, block or offset that is not there.

    // Keeps the first `offset` bytes.
    Image& CutAt(std::uint64_t offset);
    // Cuts so that `kept` bytes (1..headerSize-1) of chunk k's header remain.
    Image& CutInsideHeader(int chunk, std::uint32_t kept = 3);
    // Cuts so that `kept` data bytes (0..dataLength-1) of chunk k remain;
    // the default keeps half of them.
    Image& CutInsideData(int chunk, std::uint32_t kept = UINT32_MAX);
    Image& AppendZeros(std::size_t count);
    Image& AppendBytes(const std::vector<std::uint8_t>& stray);
    // Makes chunk k's header break the rules of its format: an AWSTAPE header
    // gets the forbidden flags1 bit 0x04, a FakeTape header a wrong check field.
    Image& InvalidateHeader(int chunk);
    // The same for the `nth` chunk (1-based, default the second) of a block
    // split over several chunks: the chain breaks in the middle of the block.
    Image& BreakSplitBlock(int block, int nth = 1);
    // Makes the stored stream of a zlib or bzip2 block undecodable by
    // overwriting its first two bytes (the zlib header, the bzip2 magic) with
    // FF FF; throws std::invalid_argument for other blocks.
    Image& CorruptCompressedData(int block);
    // FakeTape only: the check field of chunk k no longer equals prev XOR cur.
    Image& BadCheckField(int chunk);
    // Overwrites header bytes of chunk k starting at `at` within the header.
    Image& SetHeaderBytes(int chunk, std::size_t at, const std::vector<std::uint8_t>& raw);
    // Replaces chunk k's header with a freshly built one.
    Image& RebuildHeader(int chunk, std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t flags1 = 0,
                         std::uint8_t flags2 = 0);

    // Writes the bytes to `path` (replacing it); throws std::runtime_error.
    void WriteTo(const std::string& path) const;

private:
    const ChunkLayout& ChunkAt(int chunk) const;
};

}  // namespace tapebuild
