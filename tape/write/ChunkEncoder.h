#pragma once
// Turns stored blocks and tapemarks into chunks: splits a block over chunks of
// at most maxChunk bytes with begin/middle/end flags, and keeps each header's
// previous-length field equal to the data length of the chunk before it
// unless asked for a wrong one.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tape/format/ChunkHdr.h"
#include "tape/write/ChunkSink.h"
#include "tape/write/TapeFormat.h"

namespace tapewrite {

// One chunk as written. `kind` is the EChunkKind the header was written as.
struct ChunkLayout {
    std::uint64_t offset = 0;      // of the header's first byte
    std::uint32_t headerSize = 0;  // 6, 12, or 4 (SIMH's leading length)
    std::uint32_t dataLength = 0;  // stored data bytes after the header
    int kind = ckInvalid;
    int block = -1;  // the caller's block number, -1 for a tapemark
    int file = 0;    // tapemarks before this chunk (a tapemark keeps the file it closes)
    std::uint8_t flags1 = 0;
    std::uint8_t flags2 = 0;
    std::uint32_t trailerSize = 0;  // SIMH: the pad byte of an odd record and the trailing length

    [[nodiscard]] std::uint64_t DataOffset() const { return offset + headerSize; }
    [[nodiscard]] std::uint64_t EndOffset() const { return offset + headerSize + dataLength + trailerSize; }
};

class ChunkEncoder {
public:
    explicit ChunkEncoder(Format format) : m_format(format) {}

    // Writes the chunks of one block whose stored bytes are `stored` (size
    // bytes; null with `hole` set for zeros the sink may leave as a hole).
    // Appends one ChunkLayout per chunk to `layout` when it is given.
    // Throws std::invalid_argument for a block the format cannot hold.
    void PutBlock(ChunkSink& sink, const std::uint8_t* stored, std::size_t size, bool hole, Compression compression,
                  std::size_t maxChunk, bool spareFlag, std::vector<ChunkLayout>* layout, int block, int file,
                  bool oddPrevLen = false, std::uint8_t recordClass = 0);
    void PutTapeMark(ChunkSink& sink, std::vector<ChunkLayout>* layout, int file);
    // A SIMH single-word marker as it is (an erase gap, the end-of-medium
    // marker, a private marker); throws std::invalid_argument elsewhere.
    void PutMarker(ChunkSink& sink, std::uint32_t word);

    [[nodiscard]] std::uint64_t ChunkCount() const { return m_chunks; }
    // The previous-length field the next header gets.
    [[nodiscard]] std::uint16_t NextPrevLen() const { return m_prevLen; }
    // Chunks put by the caller as they are (TapeWriter::CopyChunks): count
    // them, the last one's data length being lastLen.
    void CountCopied(std::uint64_t chunks, std::uint16_t lastLen)
    {
        m_chunks += chunks;
        m_prevLen = lastLen;
    }

private:
    void PutHeader(ChunkSink& sink, std::uint16_t curLen, std::uint8_t flags1, std::uint8_t flags2,
                   bool oddPrevLen = false);

    Format m_format;
    std::uint16_t m_prevLen = 0;
    std::uint64_t m_chunks = 0;
};

// The raw header bytes for the format (6 or 12 bytes into `out`; for SIMH
// the 4-byte length word curLen).
void EncodeHeader(Format format, std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t flags1, std::uint8_t flags2,
                  std::uint8_t* out);

}  // namespace tapewrite
