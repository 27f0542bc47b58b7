/*
 * Produces the stored bytes of a tape block. Each compressor sizes its output to the library's
 * worst case, compresses in a single call, throws std::runtime_error with the return code on
 * failure, and shrinks the buffer to the length actually written. StoreBlock picks a compressor by
 * Compression: both zlib kinds go to ZlibCompress with the caller's level, HetBzip2 goes to
 * Bzip2Compress, and every other kind is returned as an unchanged copy.
 */
#include "tests/builder/BlockCompressor.h"

#include <bzlib.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

namespace tapebuild {

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data, int level)
{
    // size is both input and output: compressBound gives a capacity compress2 cannot exceed, and
    // compress2 overwrites it with the real length used by the resize below.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    const int rc = compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
    if (rc != Z_OK)
        throw std::runtime_error("compress2 failed with " + std::to_string(rc));
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> Bzip2Compress(std::span<const std::uint8_t> data)
{
    // bzip2's documented worst case: 1% plus 600 bytes.
    unsigned int size = static_cast<unsigned int>(data.size() + data.size() / 100 + 601);
    std::vector<std::uint8_t> out(size);
    // The last three arguments are block size 9 (the largest), verbosity 0 and work factor 0 (the
    // library default). size is in/out as with zlib.
    const int rc = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                            const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                                            static_cast<unsigned int>(data.size()), 9, 0, 0);
    if (rc != BZ_OK)
        throw std::runtime_error("BZ2_bzBuffToBuffCompress failed with " + std::to_string(rc));
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> StoreBlock(std::span<const std::uint8_t> data, Compression compression, int zlibLevel)
{
    switch (compression) {
    case Compression::HetZlib:
    case Compression::BtZlib: return ZlibCompress(data, zlibLevel);
    case Compression::HetBzip2: return Bzip2Compress(data);
    // Compression::None and any kind without a case here store the logical bytes as they are.
    default: return {data.begin(), data.end()};
    }
}

}  // namespace tapebuild
