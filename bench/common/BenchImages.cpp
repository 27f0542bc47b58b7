/*
 * Writes the big tape images the benchmarks read, through the builder's TapeWriter or plan writer,
 * and returns each one's path, bytes written and chunk count, which counts every block and every
 * tapemark. The small-block, fixed-size and sparse images are written block by block into AWSTAPE,
 * and the HET image comes from a plan. CopyBrokenHalfWay works out its cut from the 86-byte chunk
 * of the small-block image, so it is meant for images made by MakeSmallBlockImage.
 */
#include "bench/common/BenchImages.h"

#include <array>
#include <fcntl.h>
#include <stdexcept>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "tests/builder/PlanWriter.h"

namespace {

constexpr std::uint64_t kSmallBlock = 80;
// Each chunk is the 6-byte AWSTAPE header followed by the 80 data bytes, so one chunk takes 86
// bytes.
constexpr std::uint64_t kSmallChunk = 6 + kSmallBlock;

}  // namespace

CBenchImage MakeHetImage(const std::string& path, std::uint64_t blocks)
{
    tapebuild::TapePlan plan(tapebuild::Format::HetZlib);
    plan.Blocks(blocks, 800, tapebuild::Fill::Text).TapeMark();
    CBenchImage image;
    image.path = path;
    image.size = tapebuild::WritePlan(plan, path);
    // The one extra chunk is the closing tapemark.
    image.chunks = blocks + 1;
    return image;
}

CBenchImage MakeSmallBlockImage(const std::string& path, std::uint64_t bytes)
{
    tapebuild::TapeWriter out(path, tapebuild::Format::Aws);
    std::array<std::uint8_t, kSmallBlock> record {};
    // For 1 GiB this gives 1,073,741,824 / 86 = 12,485,370 blocks (4 bytes short of the size), and
    // so 12,485,371 chunks.
    const std::uint64_t blocks = bytes / kSmallChunk;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        // A record that changes from block to block, as real data would.
        for (std::size_t i = 0; i < record.size(); ++i)
            record[i] = static_cast<std::uint8_t>(0x40 + ((b + i) % 64));
        out.WriteBlock(record);
    }
    out.WriteTapeMark();
    out.Finish();
    return {path, out.BytesWritten(), blocks + 1};
}

CBenchImage MakeBlockImage(const std::string& path, std::size_t blockSize, std::uint64_t bytes)
{
    tapebuild::TapeWriter out(path, tapebuild::Format::Aws);
    std::vector<std::uint8_t> block(blockSize);
    const std::uint64_t blocks = bytes / (6 + blockSize);
    for (std::uint64_t b = 0; b < blocks; ++b) {
        // Only every 64th byte is set and the rest stay zero; since i is a multiple of 64, every
        // set byte in block b holds 0x40 + b % 64.
        for (std::size_t i = 0; i < block.size(); i += 64)
            block[i] = static_cast<std::uint8_t>(0x40 + ((b + i) % 64));
        out.WriteBlock(block);
    }
    out.WriteTapeMark();
    out.WriteTapeMark();
    out.Finish();
    // Two tapemarks end this image, so the count is the blocks plus 2.
    return {path, out.BytesWritten(), blocks + 2};
}

CBenchImage MakeLargeBlockImage(const std::string& path, std::uint64_t bytes)
{
    tapebuild::TapeWriter out(path, tapebuild::Format::Aws);
    const std::uint64_t blocks = bytes / (6 + 65535);
    for (std::uint64_t b = 0; b < blocks; ++b)
        out.WriteHoleBlock(65535);
    out.WriteTapeMark();
    out.Finish();
    return {path, out.BytesWritten(), blocks + 1};
}

std::uint64_t CopyBrokenHalfWay(const CBenchImage& from, const std::string& to)
{
    const int in = ::open(from.path.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0)
        throw std::runtime_error("cannot copy " + from.path);
    std::uint64_t left = from.size;
    while (left > 0) {
        // Each sendfile call is capped at 1 GiB, and the loop goes on because a call may copy
        // fewer bytes than it was asked for.
        const ssize_t n = ::sendfile(out, in, nullptr, left > (1u << 30) ? (1u << 30) : left);
        if (n <= 0)
            throw std::runtime_error("copy of " + from.path + " failed");
        left -= static_cast<std::uint64_t>(n);
    }
    // Flags1 0xA4 carries a bit that must be 0: the header is invalid, and
    // the repair cuts the image back to the end of the block before it.
    const std::uint64_t cut = (from.chunks / 2) * kSmallChunk;
    const std::uint8_t badFlags = 0xA4;
    if (::pwrite(out, &badFlags, 1, static_cast<off_t>(cut + 4)) != 1)
        throw std::runtime_error("cannot break " + to);
    ::close(in);
    ::close(out);
    return cut;
}
