#pragma once
// The big images the benchmarks measure, written with the tape image builder.

#include <cstddef>
#include <cstdint>
#include <string>

struct CBenchImage {
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t chunks = 0;
};

// An AWSTAPE image of 80-byte blocks of about `bytes` bytes, ending in a
// tapemark: one chunk every 86 bytes, with real data on disk.
[[nodiscard]] CBenchImage MakeSmallBlockImage(const std::string& path, std::uint64_t bytes);

// A sparse AWSTAPE image of 65,535-byte blocks of about `bytes` bytes, ending
// in a tapemark: the data are holes, so it costs almost no disk.
[[nodiscard]] CBenchImage MakeLargeBlockImage(const std::string& path, std::uint64_t bytes);

// An AWSTAPE image of blocks of `blockSize` bytes (at most 65,535) of about
// `bytes` bytes with real data on disk, ending in two tapemarks.
[[nodiscard]] CBenchImage MakeBlockImage(const std::string& path, std::size_t blockSize, std::uint64_t bytes);

// A HET image of `blocks` zlib-compressed 800-byte text blocks and a tapemark.
[[nodiscard]] CBenchImage MakeHetImage(const std::string& path, std::uint64_t blocks);

// Copies `from` to `to` and breaks the copy's chain at the chunk nearest the
// middle of the small-block image. Gives the size a repair must leave.
[[nodiscard]] std::uint64_t CopyBrokenHalfWay(const CBenchImage& from, const std::string& to);
