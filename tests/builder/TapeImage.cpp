/*
 * Implements Image's damage operations on the built bytes. Every edit addressed by chunk goes
 * through ChunkAt, which checks the index and that the header still lies within bytes that may
 * already have been cut. This lets damage be chained after cuts. The chunk and block tables keep
 * their build-time values throughout. Header rewrites use EncodeHeader, the same encoding the
 * writer uses.
 */
#include "tests/builder/TapeImage.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "tape/write/ChunkEncoder.h"

namespace tapebuild {

using tapewrite::EncodeHeader;

namespace {

[[noreturn]] void OutOfRange(const std::string& what) { throw std::out_of_range(what); }

// Value of four hex digits, or -1.
int ParseHex4(const std::uint8_t* field)
{
    // Accepts digits in either case, so "00a0" gives 160; any other byte makes the field
    // unreadable.
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t c = field[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

const ChunkLayout& Image::ChunkAt(int chunk) const
{
    if (chunk < 0 || static_cast<std::size_t>(chunk) >= chunks.size())
        OutOfRange("no chunk " + std::to_string(chunk) + " (the image has " + std::to_string(chunks.size()) + ")");
    const ChunkLayout& layout = chunks[static_cast<std::size_t>(chunk)];
    // Only the header is checked, so a chunk whose data has been cut away still passes.
    if (layout.offset + layout.headerSize > bytes.size())
        OutOfRange("chunk " + std::to_string(chunk) + " has been cut off");
    return layout;
}

int Image::TapeMarkChunk(int n) const
{
    for (std::size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].kind == ckTapeMark && n-- == 0)
            return static_cast<int>(i);
    return -1;
}

Image& Image::CutAt(std::uint64_t offset)
{
    // Cutting exactly at the end leaves the image as it is; a cut never grows it.
    if (offset > bytes.size())
        OutOfRange("cut at " + std::to_string(offset) + " beyond the end " + std::to_string(bytes.size()));
    bytes.resize(offset);
    return *this;
}

Image& Image::CutInsideHeader(int chunk, std::uint32_t kept)
{
    const ChunkLayout& layout = ChunkAt(chunk);
    // For a header of h bytes, this keeps 1..h-1, since 0 would remove the header entirely and h
    // would leave it whole.
    if (kept == 0 || kept >= layout.headerSize)
        OutOfRange("a cut inside a header keeps 1.." + std::to_string(layout.headerSize - 1) + " of its bytes");
    return CutAt(layout.offset + kept);
}

Image& Image::CutInsideData(int chunk, std::uint32_t kept)
{
    const ChunkLayout& layout = ChunkAt(chunk);
    if (layout.dataLength == 0)
        OutOfRange("chunk " + std::to_string(chunk) + " has no data");
    // UINT32_MAX means no count was given: cut halfway, so 800 data bytes keep 400.
    if (kept == UINT32_MAX)
        kept = layout.dataLength / 2;
    if (kept >= layout.dataLength)
        OutOfRange("a cut inside data keeps 0.." + std::to_string(layout.dataLength - 1) + " of its bytes");
    return CutAt(layout.DataOffset() + kept);
}

Image& Image::AppendZeros(std::size_t count)
{
    bytes.resize(bytes.size() + count, 0);
    return *this;
}

Image& Image::AppendBytes(const std::vector<std::uint8_t>& stray)
{
    bytes.insert(bytes.end(), stray.begin(), stray.end());
    return *this;
}

Image& Image::InvalidateHeader(int chunk)
{
    const ChunkLayout& layout = ChunkAt(chunk);
    // A FakeTape header is made invalid through its check field; other formats get bit 0x04 set in
    // header byte 4.
    if (IsFakeTape(format))
        return BadCheckField(chunk);
    bytes[layout.offset + 4] |= 0x04;
    return *this;
}

Image& Image::BreakSplitBlock(int block, int nth)
{
    if (block < 0 || static_cast<std::size_t>(block) >= blocks.size())
        OutOfRange("no block " + std::to_string(block));
    const BlockLayout& layout = blocks[static_cast<std::size_t>(block)];
    // Only continuation chunks 1..chunkCount-1 can be broken, so the block must have at least two
    // chunks.
    if (nth < 1 || nth >= layout.chunkCount)
        OutOfRange("block " + std::to_string(block) + " has " + std::to_string(layout.chunkCount) +
                   " chunks; the chunk to break must be 1.." + std::to_string(layout.chunkCount - 1));
    return InvalidateHeader(layout.firstChunk + nth);
}

Image& Image::CorruptCompressedData(int block)
{
    if (block < 0 || static_cast<std::size_t>(block) >= blocks.size())
        OutOfRange("no block " + std::to_string(block));
    const BlockLayout& layout = blocks[static_cast<std::size_t>(block)];
    if (!IsSoftwareCompressed(layout.compression))
        throw std::invalid_argument("block " + std::to_string(block) + " is not zlib or bzip2 compressed");
    const ChunkLayout& first = ChunkAt(layout.firstChunk);
    // The first chunk holds at least the two bytes unless the chunk size is 1.
    std::uint64_t at = first.DataOffset();
    // Overwrites the first two stored bytes with 0xFF, moving on to the next chunk's data when one
    // chunk's data ends.
    for (int i = 0, k = layout.firstChunk; i < 2; ++i) {
        while (at >= chunks[static_cast<std::size_t>(k)].EndOffset())
            at = ChunkAt(++k).DataOffset();
        if (at >= bytes.size())
            OutOfRange("block " + std::to_string(block) + " has been cut off");
        bytes[at++] = 0xFF;
    }
    return *this;
}

Image& Image::BadCheckField(int chunk)
{
    if (!IsFakeTape(format))
        throw std::invalid_argument("only FakeTape headers have a check field");
    const ChunkLayout& layout = ChunkAt(chunk);
    // Judged against the fields as the image holds them now, so damage done
    // before (a changed length) does not accidentally make the check right.
    const std::uint8_t* header = bytes.data() + layout.offset;
    // An unreadable field counts as 0 for the previous length and as the built data length for the
    // current one. The correct check is their XOR, and writing it XOR 1 makes it wrong in exactly
    // the lowest bit: 0x0050 ^ 0x0320 = 0x0370, written as 0x0371.
    const int prev = ParseHex4(header);
    const int cur = ParseHex4(header + 4);
    const std::uint16_t right = static_cast<std::uint16_t>(
        (prev < 0 ? 0 : prev) ^ (cur < 0 ? static_cast<int>(layout.dataLength) : cur));
    std::uint8_t scratch[12];
    // Encodes the value as the header's first field; its four bytes are then copied into the check
    // field at header bytes 8..11.
    EncodeHeader(format, 0, static_cast<std::uint16_t>(right ^ 1), 0, 0, scratch);
    for (int i = 0; i < 4; ++i)
        bytes[layout.offset + 8 + i] = scratch[i];
    return *this;
}

Image& Image::SetHeaderBytes(int chunk, std::size_t at, const std::vector<std::uint8_t>& raw)
{
    const ChunkLayout& layout = ChunkAt(chunk);
    if (at + raw.size() > layout.headerSize)
        OutOfRange("header bytes " + std::to_string(at) + ".." + std::to_string(at + raw.size()) +
                   " lie outside a header of " + std::to_string(layout.headerSize));
    for (std::size_t i = 0; i < raw.size(); ++i)
        bytes[layout.offset + at + i] = raw[i];
    return *this;
}

Image& Image::RebuildHeader(int chunk, std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t flags1,
                            std::uint8_t flags2)
{
    const ChunkLayout& layout = ChunkAt(chunk);
    // Overwrites the whole header in place; the layout table keeps the built lengths, so later
    // edits still locate chunks by them.
    EncodeHeader(format, curLen, prevLen, flags1, flags2, bytes.data() + layout.offset);
    return *this;
}

void Image::WriteTo(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot create " + path);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream, so the check afterwards also catches errors that appear only on
    // flush.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace tapebuild
