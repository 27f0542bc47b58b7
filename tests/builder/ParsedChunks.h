#pragma once
// Test helper: reads an image back with the programs' own header classes,
// independently of the builder's layout table.

#include <cstdint>
#include <memory>
#include <vector>

#include "tape/format/AWS.h"
#include "tape/format/FKT.h"

struct ParsedChunk {
    std::uint64_t offset = 0;
    std::unique_ptr<CChunkHdr> header;
};

// Walks header to header from offset 0 until the bytes run out or a header
// is invalid or cut short (that header is the last entry then).
inline std::vector<ParsedChunk> ParseChunks(const std::vector<std::uint8_t>& bytes, bool fakeTape)
{
    std::vector<ParsedChunk> chunks;
    const std::size_t headerSize = fakeTape ? CFKTChunkHdr::kSize : CAWSChunkHdr::kSize;
    std::uint64_t at = 0;
    while (at + headerSize <= bytes.size()) {
        ParsedChunk chunk;
        chunk.offset = at;
        if (fakeTape)
            chunk.header = std::make_unique<CFKTChunkHdr>(bytes.data() + at);
        else
            chunk.header = std::make_unique<CAWSChunkHdr>(bytes.data() + at);
        const bool valid = chunk.header->IsValid();
        at += headerSize + chunk.header->CurLen();
        chunks.push_back(std::move(chunk));
        if (!valid)
            break;
    }
    return chunks;
}
