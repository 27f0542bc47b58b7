#pragma once
// Compresses one block the way tape images store it: a zlib stream exactly as
// compress2() writes it, or a bzip2 stream exactly as
// BZ2_bzBuffToBuffCompress() writes it. Throws std::runtime_error on failure.

#include <cstdint>
#include <span>
#include <vector>

#include "tests/builder/TapeFormat.h"

namespace tapebuild {

[[nodiscard]] std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data, int level = -1);
[[nodiscard]] std::vector<std::uint8_t> Bzip2Compress(std::span<const std::uint8_t> data);
// The stored bytes of a block with the given logical contents.
[[nodiscard]] std::vector<std::uint8_t> StoreBlock(std::span<const std::uint8_t> data, Compression compression,
                                                   int zlibLevel);

}  // namespace tapebuild
