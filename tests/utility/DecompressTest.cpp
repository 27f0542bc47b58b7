/*
 * Exercises Decompress and CDecompressor for the zlib and bzip2 methods on data packed here with
 * those libraries directly. Each test compresses a SampleBlock and decompresses it into a buffer
 * whose capacity goes in through len and whose output size comes back in it on success. The cases
 * cover exact and short capacity; corrupt, truncated, empty and trailing input; unknown or
 * mismatched method codes; reuse after a failure; and per-thread decompressors running at once.
 * The last tests change the library names used by Load_ZLIB_DLL and Load_BZIP2_DLL and restore
 * them, so later tests still load the real libraries.
 */
#include "utility/Decompress.h"

#include <gtest/gtest.h>

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A block as tape data looks: repeated records with a counter, so that it
// compresses but is not one run of a single byte.
Bytes SampleBlock(std::size_t size)
{
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>((i % 80) < 8 ? '0' + (i / 80) % 10 : 0x40 + (i % 80) % 26);
    return data;
}

Bytes ZlibCompress(const Bytes& data)
{
    // compressBound gives the worst-case size; compress2 takes size as in-out and shrinks it to
    // the bytes actually written.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION), Z_OK);
    out.resize(size);
    return out;
}

Bytes Bzip2Compress(const Bytes& data)
{
    // Room for the input plus 1% plus 600 bytes; the call then uses block size 9, verbosity 0 and
    // the default work factor 0.
    unsigned int size = static_cast<unsigned int>(data.size() + data.size() / 100 + 600);
    Bytes out(size);
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                       const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                                       static_cast<unsigned int>(data.size()), 9, 0, 0),
              BZ_OK);
    out.resize(size);
    return out;
}

// Any method other than kDecompressZlib is packed with bzip2.
Bytes Compress(const Bytes& data, int method) { return method == kDecompressZlib ? ZlibCompress(data) : Bzip2Compress(data); }

class DecompressMethod : public ::testing::TestWithParam<int> {};

TEST_P(DecompressMethod, RestoresTheBlock)
{
    // Both libraries must load before Decompress can be called for either method.
    ASSERT_TRUE(Load_ZLIB_DLL());
    ASSERT_TRUE(Load_BZIP2_DLL());
    // Sizes run from 1 byte to 262144, and all of them fit in the 300000-byte output buffer.
    for (std::size_t size : {std::size_t{1}, std::size_t{80}, std::size_t{32760}, std::size_t{262144}}) {
        const Bytes block = SampleBlock(size);
        const Bytes packed = Compress(block, GetParam());
        // Filled with 0xEE so that out[size] shows nothing was written past the reported length.
        Bytes out(300000, 0xEE);
        std::uint32_t len = static_cast<std::uint32_t>(out.size());
        ASSERT_TRUE(Decompress(out.data(), &len, packed.data(), static_cast<std::uint32_t>(packed.size()), GetParam()))
            << size;
        ASSERT_EQ(len, size);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), out.begin())) << size;
        EXPECT_EQ(out[size], 0xEE);
    }
}

TEST_P(DecompressMethod, ExactCapacitySucceeds)
{
    const Bytes block = SampleBlock(4096);
    const Bytes packed = Compress(block, GetParam());
    // A capacity exactly equal to the decompressed size must be enough.
    Bytes out(block.size());
    std::uint32_t len = static_cast<std::uint32_t>(out.size());
    ASSERT_TRUE(Decompress(out.data(), &len, packed.data(), static_cast<std::uint32_t>(packed.size()), GetParam()));
    EXPECT_EQ(len, block.size());
    EXPECT_EQ(out, block);
}

TEST_P(DecompressMethod, CapacityTooSmallFailsWithoutWritingPastIt)
{
    const Bytes block = SampleBlock(4096);
    const Bytes packed = Compress(block, GetParam());
    Bytes out(block.size(), 0xEE);
    // One byte short (4095): the call must fail, leave the last byte at 0xEE and set
    // g_nCompressDecompressRC to a nonzero code.
    const std::uint32_t capacity = static_cast<std::uint32_t>(block.size() - 1);
    std::uint32_t len = capacity;
    EXPECT_FALSE(Decompress(out.data(), &len, packed.data(), static_cast<std::uint32_t>(packed.size()), GetParam()));
    EXPECT_EQ(out.back(), 0xEE);
    EXPECT_NE(g_nCompressDecompressRC, 0);
}

TEST_P(DecompressMethod, CorruptOrTruncatedDataFails)
{
    const Bytes block = SampleBlock(4096);
    const Bytes packed = Compress(block, GetParam());
    Bytes out(8192);

    Bytes corrupt = packed;
    // XOR with 0x5A changes each of 8 bytes starting a third of the way into the stream.
    for (std::size_t i = packed.size() / 3; i < packed.size() / 3 + 8; ++i)
        corrupt[i] ^= 0x5A;
    std::uint32_t len = static_cast<std::uint32_t>(out.size());
    EXPECT_FALSE(Decompress(out.data(), &len, corrupt.data(), static_cast<std::uint32_t>(corrupt.size()), GetParam()));

    len = static_cast<std::uint32_t>(out.size());
    // Dropping the last 4 bytes gives a truncated stream.
    EXPECT_FALSE(Decompress(out.data(), &len, packed.data(), static_cast<std::uint32_t>(packed.size() - 4), GetParam()));

    // 64 bytes of 0xA5 are not a valid stream for either method.
    const Bytes garbage(64, 0xA5);
    len = static_cast<std::uint32_t>(out.size());
    EXPECT_FALSE(Decompress(out.data(), &len, garbage.data(), static_cast<std::uint32_t>(garbage.size()), GetParam()));
}

// Threads that each own a decompressor inflate at once and get what one
// thread gets, good blocks and bad alike.
TEST_P(DecompressMethod, ThreadsWithDecompressorsOfTheirOwnGiveWhatOneThreadGives)
{
    const Bytes block = SampleBlock(4096);
    const Bytes packed = Compress(block, GetParam());
    Bytes corrupt = packed;
    for (std::size_t i = packed.size() / 3; i < packed.size() / 3 + 8; ++i)
        corrupt[i] ^= 0x5A;
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    // Each of the 4 threads makes 200 good and 200 corrupt calls, so each counter must reach 800.
    std::atomic<int> good{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Each thread owns its decompressor and output buffer; packed, corrupt and block are
            // shared but only read.
            CDecompressor decompressor;
            Bytes out(8192);
            for (int round = 0; round < kRounds; ++round) {
                std::uint32_t len = static_cast<std::uint32_t>(out.size());
                if (decompressor.Decompress(out.data(), &len, packed.data(), static_cast<std::uint32_t>(packed.size()),
                                            GetParam()) &&
                    len == block.size() && std::equal(block.begin(), block.end(), out.begin()))
                    ++good;
                len = static_cast<std::uint32_t>(out.size());
                // A failure counts as refused only if LastCode is also nonzero.
                if (!decompressor.Decompress(out.data(), &len, corrupt.data(),
                                             static_cast<std::uint32_t>(corrupt.size()), GetParam()) &&
                    decompressor.LastCode() != 0)
                    ++refused;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good, kThreads * kRounds);
    EXPECT_EQ(refused, kThreads * kRounds);
}

TEST_P(DecompressMethod, EmptyInputFails)
{
    Bytes out(64);
    std::uint32_t len = static_cast<std::uint32_t>(out.size());
    // A valid pointer with a length of 0, so the input is empty but not null.
    const std::uint8_t nothing = 0;
    EXPECT_FALSE(Decompress(out.data(), &len, &nothing, 0, GetParam()));
}

TEST_P(DecompressMethod, BytesAfterTheStreamAreIgnored)
{
    const Bytes block = SampleBlock(1000);
    Bytes packed = Compress(block, GetParam());
    // Four bytes after the end of the stream must not cause a failure or change the output length.
    packed.insert(packed.end(), {0x00, 0xFF, 0x12, 0x34});
    Bytes out(2000);
    std::uint32_t len = static_cast<std::uint32_t>(out.size());
    ASSERT_TRUE(Decompress(out.data(), &len, packed.data(), static_cast<std::uint32_t>(packed.size()), GetParam()));
    EXPECT_EQ(len, block.size());
}

// The same decoder serves block after block; a failed block must not spoil
// the next one.
TEST_P(DecompressMethod, RecoversAfterAFailure)
{
    const Bytes block = SampleBlock(2000);
    const Bytes packed = Compress(block, GetParam());
    Bytes out(4000);
    // A capacity of 100 for 2000 bytes forces a failure; the next call on the same data with full
    // capacity must succeed.
    std::uint32_t len = 100;
    EXPECT_FALSE(Decompress(out.data(), &len, packed.data(), static_cast<std::uint32_t>(packed.size()), GetParam()));
    len = static_cast<std::uint32_t>(out.size());
    ASSERT_TRUE(Decompress(out.data(), &len, packed.data(), static_cast<std::uint32_t>(packed.size()), GetParam()));
    EXPECT_EQ(len, block.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), out.begin()));
}

INSTANTIATE_TEST_SUITE_P(Methods, DecompressMethod, ::testing::Values(kDecompressZlib, kDecompressBzip2),
                         [](const auto& info) { return info.param == kDecompressZlib ? "Zlib" : "Bzip2"; });

TEST(Decompress, ZlibMethodWantsTheZlibHeader)
{
    // A raw deflate stream (no RFC 1950 header) is not what the images hold.
    const Bytes block = SampleBlock(1000);
    z_stream zs{};
    // A windowBits of -15 makes deflate emit a raw stream without the zlib header and checksum.
    ASSERT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes raw(2000);
    zs.next_in = const_cast<Bytef*>(block.data());
    zs.avail_in = static_cast<uInt>(block.size());
    zs.next_out = raw.data();
    zs.avail_out = static_cast<uInt>(raw.size());
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    raw.resize(zs.total_out);
    deflateEnd(&zs);
    Bytes out(2000);
    std::uint32_t len = static_cast<std::uint32_t>(out.size());
    EXPECT_FALSE(Decompress(out.data(), &len, raw.data(), static_cast<std::uint32_t>(raw.size()), kDecompressZlib));
}

TEST(Decompress, WrongMethodFails)
{
    const Bytes block = SampleBlock(1000);
    const Bytes zpacked = ZlibCompress(block);
    const Bytes bpacked = Bzip2Compress(block);
    Bytes out(2000);
    // 0, 3 and 255 are neither kDecompressZlib nor kDecompressBzip2, so each call must fail.
    for (int method : {0, 3, 255}) {
        std::uint32_t len = static_cast<std::uint32_t>(out.size());
        EXPECT_FALSE(Decompress(out.data(), &len, zpacked.data(), static_cast<std::uint32_t>(zpacked.size()), method));
    }
    std::uint32_t len = static_cast<std::uint32_t>(out.size());
    // Feeding each method the other library's stream must fail too.
    EXPECT_FALSE(Decompress(out.data(), &len, zpacked.data(), static_cast<std::uint32_t>(zpacked.size()), kDecompressBzip2));
    len = static_cast<std::uint32_t>(out.size());
    EXPECT_FALSE(Decompress(out.data(), &len, bpacked.data(), static_cast<std::uint32_t>(bpacked.size()), kDecompressZlib));
}

TEST(Decompress, LibraryNamesDefaultToTheSystemsFiles)
{
    EXPECT_EQ(ZlibLibraryName(), "libz.so.1");
    EXPECT_EQ(Bzip2LibraryName(), "libbz2.so.1.0");
}

struct MissingLibraryCase {
    int method;
    bool (*load)();
    // name returns a reference, so each test copies it into original before setName changes it.
    const std::string& (*name)();
    void (*setName)(const std::string&);
};

void PrintTo(const MissingLibraryCase& c, std::ostream* os) { *os << (c.method == kDecompressZlib ? "zlib" : "bzip2"); }

class MissingLibrary : public ::testing::TestWithParam<MissingLibraryCase> {};

TEST_P(MissingLibrary, FailsUntilTheNameIsRestored)
{
    const auto& c = GetParam();
    const std::string original = c.name();
    const Bytes block = SampleBlock(500);
    const Bytes packed = Compress(block, c.method);
    Bytes out(1000);
    std::uint32_t len = 0;

    // Loading with the default name succeeds before the name is changed.
    ASSERT_TRUE(c.load());
    c.setName("libz-missing.so.9");
    EXPECT_EQ(c.name(), "libz-missing.so.9");
    // Calling load twice checks that a second attempt with a bad name still fails.
    EXPECT_FALSE(c.load());
    EXPECT_FALSE(c.load());
    len = static_cast<std::uint32_t>(out.size());
    EXPECT_FALSE(Decompress(out.data(), &len, packed.data(), static_cast<std::uint32_t>(packed.size()), c.method));

    // Restoring the name makes loading and decompression work again and leaves the library name as
    // later tests expect it.
    c.setName(original);
    EXPECT_TRUE(c.load());
    len = static_cast<std::uint32_t>(out.size());
    ASSERT_TRUE(Decompress(out.data(), &len, packed.data(), static_cast<std::uint32_t>(packed.size()), c.method));
    EXPECT_EQ(len, block.size());
}

// A library that exists but lacks the entry points is as good as missing.
TEST_P(MissingLibrary, LibraryWithoutTheEntryPointsIsNotUsable)
{
    const auto& c = GetParam();
    const std::string original = c.name();
    c.setName("libm.so.6");
    EXPECT_FALSE(c.load());
    // Restored so that the real library can be loaded afterwards.
    c.setName(original);
    EXPECT_TRUE(c.load());
}

INSTANTIATE_TEST_SUITE_P(Libraries, MissingLibrary,
                         ::testing::Values(MissingLibraryCase{kDecompressZlib, &Load_ZLIB_DLL, &ZlibLibraryName,
                                                              &SetZlibLibraryName},
                                           MissingLibraryCase{kDecompressBzip2, &Load_BZIP2_DLL, &Bzip2LibraryName,
                                                              &SetBzip2LibraryName}),
                         [](const auto& info) { return info.param.method == kDecompressZlib ? "Zlib" : "Bzip2"; });

}  // namespace
