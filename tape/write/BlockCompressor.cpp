#include "tape/write/BlockCompressor.h"

#include <bzlib.h>
#include <zlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tapewrite {

// Neither library can start a new stream on what it set up for the last one
// with the very bytes a fresh stream writes (deflate after deflateReset may
// choose other matches near the end of a block, and bzip2 has no reset), so
// every block sets up and ends a stream as the one-call functions do. What
// setting up costs is getting the work areas, a few hundred kilobytes for
// zlib and megabytes for bzip2; they are handed out again from here instead
// of being allocated anew. Their contents do not carry over: both libraries
// initialise what they read.
struct BlockCompressor::KeptAreas {
    struct Area {
        void* memory = nullptr;
        std::size_t size = 0;
        bool inUse = false;
    };
    std::vector<Area> areas;

    KeptAreas() = default;
    ~KeptAreas()
    {
        for (Area& area : areas)
            std::free(area.memory);
    }
    KeptAreas(const KeptAreas&) = delete;
    KeptAreas& operator=(const KeptAreas&) = delete;

    void* Get(std::size_t count, std::size_t size)
    {
        const std::size_t bytes = count * size;
        for (Area& area : areas) {
            if (!area.inUse && area.size == bytes) {
                area.inUse = true;
                return area.memory;
            }
        }
        void* memory = std::malloc(bytes);
        if (memory != nullptr)
            areas.push_back({memory, bytes, true});
        return memory;
    }
    void Put(void* memory)
    {
        for (Area& area : areas) {
            if (area.memory == memory)
                area.inUse = false;
        }
    }

    static voidpf ZlibGet(voidpf opaque, uInt count, uInt size) { return static_cast<KeptAreas*>(opaque)->Get(count, size); }
    static void ZlibPut(voidpf opaque, voidpf memory) { static_cast<KeptAreas*>(opaque)->Put(memory); }
    static void* Bzip2Get(void* opaque, int count, int size)
    {
        return static_cast<KeptAreas*>(opaque)->Get(static_cast<std::size_t>(count), static_cast<std::size_t>(size));
    }
    static void Bzip2Put(void* opaque, void* memory) { static_cast<KeptAreas*>(opaque)->Put(memory); }
};

BlockCompressor::BlockCompressor() : m_areas(std::make_unique<KeptAreas>()) {}

BlockCompressor::~BlockCompressor() = default;

std::vector<std::uint8_t> BlockCompressor::Zlib(std::span<const std::uint8_t> data, int level)
{
    z_stream z{};
    z.zalloc = &KeptAreas::ZlibGet;
    z.zfree = &KeptAreas::ZlibPut;
    z.opaque = m_areas.get();
    int rc = deflateInit(&z, level);
    if (rc != Z_OK)
        throw std::runtime_error("deflateInit failed with " + std::to_string(rc));
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = deflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate failed with " + std::to_string(rc));
    out.resize(produced);
    return out;
}

std::vector<std::uint8_t> BlockCompressor::Bzip2(std::span<const std::uint8_t> data, int blockSize100k)
{
    // bzip2's documented worst case: 1% plus 600 bytes.
    std::vector<std::uint8_t> out(data.size() + data.size() / 100 + 601);
    bz_stream bz{};
    bz.bzalloc = &KeptAreas::Bzip2Get;
    bz.bzfree = &KeptAreas::Bzip2Put;
    bz.opaque = m_areas.get();
    int rc = BZ2_bzCompressInit(&bz, blockSize100k, 0, 0);
    if (rc != BZ_OK)
        throw std::runtime_error("BZ2_bzCompressInit failed with " + std::to_string(rc));
    bz.next_in = const_cast<char*>(reinterpret_cast<const char*>(data.data()));
    bz.avail_in = static_cast<unsigned int>(data.size());
    bz.next_out = reinterpret_cast<char*>(out.data());
    bz.avail_out = static_cast<unsigned int>(out.size());
    rc = BZ2_bzCompress(&bz, BZ_FINISH);
    const unsigned int produced = bz.total_out_lo32;
    BZ2_bzCompressEnd(&bz);
    if (rc != BZ_STREAM_END)
        throw std::runtime_error("BZ2_bzCompress failed with " + std::to_string(rc));
    out.resize(produced);
    return out;
}

std::vector<std::uint8_t> BlockCompressor::Store(std::span<const std::uint8_t> data, Compression compression,
                                                 int zlibLevel)
{
    switch (compression) {
    case Compression::HetZlib:
    case Compression::BtZlib: return Zlib(data, zlibLevel);
    case Compression::HetBzip2: return Bzip2(data);
    default: return {data.begin(), data.end()};
    }
}

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data, int level)
{
    return BlockCompressor().Zlib(data, level);
}

std::vector<std::uint8_t> Bzip2Compress(std::span<const std::uint8_t> data)
{
    return BlockCompressor().Bzip2(data);
}

std::vector<std::uint8_t> StoreBlock(std::span<const std::uint8_t> data, Compression compression, int zlibLevel)
{
    return BlockCompressor().Store(data, compression, zlibLevel);
}

}  // namespace tapewrite
