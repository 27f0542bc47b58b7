#pragma once
// Compresses one block the way tape images store it: a zlib stream exactly as
// compress2() writes it, or a bzip2 stream exactly as
// BZ2_bzBuffToBuffCompress() writes it. Throws std::runtime_error on failure.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tape/write/TapeFormat.h"

namespace tapewrite {

// Keeps the libraries' work areas from one block to the next: getting them
// afresh for every block (a few hundred kilobytes for zlib, megabytes for
// bzip2, given back to the system each time) cost most of the time of an
// 800-byte block, ~300 us of it, and an image of a million such blocks took
// well over an hour. The bytes are those of the one-call functions all the
// same.
class BlockCompressor {
public:
    BlockCompressor();
    ~BlockCompressor();
    BlockCompressor(const BlockCompressor&) = delete;
    BlockCompressor& operator=(const BlockCompressor&) = delete;

    // As compress2(level).
    [[nodiscard]] std::vector<std::uint8_t> Zlib(std::span<const std::uint8_t> data, int level = -1);
    // As BZ2_bzBuffToBuffCompress with blocks of blockSize100k * 100k (1..9).
    [[nodiscard]] std::vector<std::uint8_t> Bzip2(std::span<const std::uint8_t> data, int blockSize100k = 9);
    // The stored bytes of a block with the given logical contents.
    [[nodiscard]] std::vector<std::uint8_t> Store(std::span<const std::uint8_t> data, Compression compression,
                                                  int zlibLevel);

private:
    struct KeptAreas;
    std::unique_ptr<KeptAreas> m_areas;
};

// One block with a compressor of its own.
[[nodiscard]] std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data, int level = -1);
[[nodiscard]] std::vector<std::uint8_t> Bzip2Compress(std::span<const std::uint8_t> data);
[[nodiscard]] std::vector<std::uint8_t> StoreBlock(std::span<const std::uint8_t> data, Compression compression,
                                                   int zlibLevel);

}  // namespace tapewrite
