#pragma once
// One entry of a chunk index: where a chunk's header lies, which physical file
// it belongs to, and an owned copy of the header.

#include <cstdint>
#include <memory>

#include "tape/format/ChunkHdr.h"
#include "tape/format/TapeFormats.h"

class CChunkInfo {
public:
    CChunkInfo() = default;
    CChunkInfo(std::int64_t offset, const std::uint8_t* raw, std::int32_t file, const CTapeFormat& format);
    // The format named by the old two-way choice (FakeTape or AWSTAPE).
    CChunkInfo(std::int64_t offset, const std::uint8_t* raw, std::int32_t file, bool isFakeTape)
        : CChunkInfo(offset, raw, file, TapeFormatOf(isFakeTape))
    {
    }
    ~CChunkInfo() = default;

    // Copies make a new header object of the source's class from its bytes.
    CChunkInfo(const CChunkInfo& other);
    CChunkInfo& operator=(const CChunkInfo& other);
    // Moves hand the header object over, as when an index grows.
    CChunkInfo(CChunkInfo&& other) noexcept = default;
    CChunkInfo& operator=(CChunkInfo&& other) noexcept = default;

    // Stores offset and file number and replaces the header with a new
    // object of the format's header class made from the raw bytes.
    void SetChunk(std::int64_t offset, const std::uint8_t* raw, std::int32_t file, const CTapeFormat& format);
    void SetChunk(std::int64_t offset, const std::uint8_t* raw, std::int32_t file, bool isFakeTape)
    {
        SetChunk(offset, raw, file, TapeFormatOf(isFakeTape));
    }

    // The header's kind, or ckInvalid when the entry has no header.
    [[nodiscard]] int ChunkKind() const { return m_pHdr ? m_pHdr->ChunkKind() : ckInvalid; }
    // Offset of the first byte after the chunk's announced data (and its
    // trailer, where the format has one).
    [[nodiscard]] std::int64_t EndOffset() const;

    std::int64_t m_nOffset = 0;
    std::int32_t m_nFile = 0;
    std::unique_ptr<CChunkHdr> m_pHdr;
};

// A new header object of the format's header class holding the raw bytes
// (all zero when raw is null).
[[nodiscard]] std::unique_ptr<CChunkHdr> MakeChunkHdr(const std::uint8_t* raw, const CTapeFormat& format);
