/*
 * Writes tape blocks, tapemarks and SIMH markers into a ChunkSink in the byte layout of the
 * encoder's format. PutBlock checks the block against the format descriptor. It then writes either
 * one SIMH record (length word, data, pad to even, length word again) or a run of chunks, each led
 * by a header from PutHeader. PutHeader is the only step that moves m_prevLen and m_chunks
 * forward, so each header's previous length is the data length of the header before it. A SIMH
 * record resets m_prevLen to 0. When a layout vector is given, every written chunk is recorded
 * with its sink offset.
 */
#include "tape/write/ChunkEncoder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "tape/format/AWS.h"
#include "tape/format/SIMH.h"

namespace tapewrite {

namespace {

// Writes exactly four uppercase hex digits, filling out[3] down to out[0] and adding no
// terminator; e.g. 500 (0x01F4) becomes the characters 0, 1, F, 4.
void PutHex4(std::uint16_t value, std::uint8_t* out)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = 3; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(kDigits[value & 0xF]);
        value = static_cast<std::uint16_t>(value >> 4);
    }
}

}  // namespace

void EncodeHeader(Format format, std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t flags1, std::uint8_t flags2,
                  std::uint8_t* out)
{
    switch (HeaderClass(format)) {
    // The 12 characters are the previous length, the current length and their XOR as a check; e.g.
    // previous 0x0010 and current 0x0020 give 0010 0020 0030. The flag bytes are not written.
    case EHeaderClass::FakeTape:
        PutHex4(prevLen, out);
        PutHex4(curLen, out + 4);
        PutHex4(static_cast<std::uint16_t>(prevLen ^ curLen), out + 8);
        return;
    // The SIMH word carries only curLen; prevLen and both flag bytes are dropped.
    case EHeaderClass::Simh: simh::PutWord(out, curLen); return;
    case EHeaderClass::Aws: AwsPutHeader(out, curLen, prevLen, flags1, flags2); return;
    }
}

void ChunkEncoder::PutHeader(ChunkSink& sink, std::uint16_t curLen, std::uint8_t flags1, std::uint8_t flags2,
                             bool oddPrevLen)
{
    std::uint8_t header[kMaxHdrSize];
    // The uint16 cast wraps, so an m_prevLen of 65535 with oddPrevLen gives 0.
    const auto prevLen = static_cast<std::uint16_t>(m_prevLen + (oddPrevLen ? 1 : 0));
    EncodeHeader(m_format, curLen, prevLen, flags1, flags2, header);
    sink.Put(header, HeaderSize(m_format));
    // Storing curLen here ties the next header's previous length to this chunk, a tapemark's 0
    // included.
    m_prevLen = curLen;
    ++m_chunks;
}

void ChunkEncoder::PutBlock(ChunkSink& sink, const std::uint8_t* stored, std::size_t size, bool hole,
                            Compression compression, std::size_t maxChunk, bool spareFlag,
                            std::vector<ChunkLayout>* layout, int block, int file, bool oddPrevLen,
                            std::uint8_t recordClass)
{
    // With size 0 the chunk loop below would compute chunkCount 0 and write nothing at all.
    if (size == 0)
        throw std::invalid_argument("a block needs at least one byte (a chunk of length 0 is a tapemark)");
    // maxChunk 0 would divide by zero in the chunkCount formula, and a larger value cannot fit the
    // 16-bit length field.
    if (maxChunk == 0 || maxChunk > kMaxChunkData)
        throw std::invalid_argument("chunk size must be 1..65535");
    const CTapeFormat& format = FormatDescriptor(m_format);
    // A maxBlockData of 0 means the format sets no limit.
    if (format.maxBlockData != 0 && size > format.maxBlockData)
        throw std::invalid_argument(std::string("a ") + format.shortName + " block holds at most " +
                                    std::to_string(format.maxBlockData) + " bytes, not " + std::to_string(size));
    if (!format.compressedBlocks && compression != Compression::None)
        throw std::invalid_argument(std::string(format.shortName) + " images cannot hold compressed blocks");
    // Formats that keep blocks whole ignore the caller's maxChunk.
    if (!format.multiChunkBlocks)
        maxChunk = kMaxChunkData;
    if (format.headerClass == EHeaderClass::Simh) {
        // One record: its length word (with its class), the data padded to
        // an even length, and the word again.
        if (recordClass >= 0xE)
            throw std::invalid_argument("SIMH record classes are 0..13 (14 and 15 are single-word markers)");
        // The class goes in the top four bits and the length in the rest; e.g. 100 bytes of class
        // 8 give 0x80000064.
        const std::uint32_t word = static_cast<std::uint32_t>(size) | (static_cast<std::uint32_t>(recordClass) << 28);
        std::uint8_t raw[simh::kWordSize];
        simh::PutWord(raw, word);
        // The offset is taken before the leading word, so the layout entry points at the record's
        // start.
        const std::uint64_t offset = sink.Position();
        sink.Put(raw, sizeof raw);
        if (hole)
            sink.PutZeros(size);
        else
            sink.Put(stored, size);
        // An odd size gets one zero pad byte, even for a hole; e.g. size 5 writes 4 + 5 + 1 + 4 =
        // 14 bytes.
        const std::uint32_t pad = static_cast<std::uint32_t>(size & 1u);
        if (pad != 0) {
            const std::uint8_t zero = 0;
            sink.Put(&zero, 1);
        }
        sink.Put(raw, sizeof raw);
        // SIMH records carry no previous length, so a later chunk header starts from 0.
        m_prevLen = 0;
        ++m_chunks;
        if (layout) {
            ChunkLayout chunk;
            chunk.offset = offset;
            chunk.headerSize = simh::kWordSize;
            chunk.dataLength = static_cast<std::uint32_t>(size);
            // The pad and the trailing word count as trailer, so EndOffset reaches the next
            // record.
            chunk.trailerSize = pad + simh::kWordSize;
            chunk.kind = ckWholeBlock;
            chunk.block = block;
            chunk.file = file;
            layout->push_back(chunk);
        }
        return;
    }
    // Flag bits only where the headers carry flag bytes.
    const std::uint8_t flagMask = format.flagBytes ? 0xFF : 0;

    // The header receives flags1 unmasked; EncodeHeader's FakeTape branch never writes flags, and
    // only the layout copy is masked.
    const std::uint8_t compFlags1 = CompressionFlags1(compression) | (spareFlag ? FLAGS1_SPARE : 0);
    const std::uint8_t flags2 = CompressionFlags2(compression) & flagMask;
    // Rounds up; e.g. 150000 bytes with maxChunk 65535 give 3 chunks of 65535, 65535 and 18930.
    const std::size_t chunkCount = (size + maxChunk - 1) / maxChunk;
    std::size_t done = 0;
    for (std::size_t n = 0; n < chunkCount; ++n) {
        const std::size_t len = std::min(maxChunk, size - done);
        const bool first = n == 0;
        const bool last = n + 1 == chunkCount;
        std::uint8_t flags1 = compFlags1;
        // A block that fits one chunk gets both BOB and EOB.
        if (first)
            flags1 |= FLAGS1_BOB;
        if (last)
            flags1 |= FLAGS1_EOB;

        const std::uint64_t offset = sink.Position();
        // oddPrevLen applies to every chunk, so even the block's later chunks get the wrong
        // previous length.
        PutHeader(sink, static_cast<std::uint16_t>(len), flags1, flags2, oddPrevLen);
        // With hole set, stored may be null and is never read.
        if (hole)
            sink.PutZeros(len);
        else
            sink.Put(stored + done, len);
        done += len;

        if (layout) {
            ChunkLayout chunk;
            chunk.offset = offset;
            chunk.headerSize = static_cast<std::uint32_t>(HeaderSize(m_format));
            chunk.dataLength = static_cast<std::uint32_t>(len);
            chunk.kind = first && last ? ckWholeBlock : first ? ckBlockBegin : last ? ckBlockEnd : ckBlockMiddle;
            chunk.block = block;
            chunk.file = file;
            chunk.flags1 = flags1 & flagMask;
            chunk.flags2 = flags2;
            layout->push_back(chunk);
        }
    }
}

// Markers bypass PutHeader, so neither m_prevLen nor the chunk count changes.
void ChunkEncoder::PutMarker(ChunkSink& sink, std::uint32_t word)
{
    if (HeaderClass(m_format) != EHeaderClass::Simh)
        throw std::invalid_argument("only SIMH images hold single-word markers");
    const simh::EWord kind = simh::Classify(word);
    if (kind != simh::EWord::Marker && kind != simh::EWord::EndOfMedium)
        throw std::invalid_argument("not a SIMH single-word marker");
    std::uint8_t raw[simh::kWordSize];
    simh::PutWord(raw, word);
    sink.Put(raw, sizeof raw);
}

void ChunkEncoder::PutTapeMark(ChunkSink& sink, std::vector<ChunkLayout>* layout, int file)
{
    const std::uint64_t offset = sink.Position();
    // A tapemark is a zero-length header, so it counts as a chunk and makes the next previous
    // length 0.
    PutHeader(sink, 0, FLAGS1_TAPEMARK, 0);
    if (layout) {
        ChunkLayout chunk;
        chunk.offset = offset;
        chunk.headerSize = static_cast<std::uint32_t>(HeaderSize(m_format));
        chunk.kind = ckTapeMark;
        chunk.file = file;
        // As in PutBlock, the layout gets flag bits only for formats with flag bytes.
        chunk.flags1 = FormatDescriptor(m_format).flagBytes ? FLAGS1_TAPEMARK : 0;
        layout->push_back(chunk);
    }
}

}  // namespace tapewrite
