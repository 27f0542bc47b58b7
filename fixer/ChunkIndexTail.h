#pragma once
// The part of a walked image's chunk index that a repair can use.
//
// A repair cuts the image back to the end of the last chunk after which a
// block is complete (a block end, a whole block or a tapemark); first and
// middle segments after that chunk belong to a block that never ends and are
// dropped with the rest. So only that one entry is kept, which holds memory
// flat however many chunks an image has.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tape/format/ChunkInfo.h"

class CChunkIndexTail {
public:
    CChunkIndexTail() = default;
    CChunkIndexTail(const CChunkIndexTail&) = delete;
    CChunkIndexTail& operator=(const CChunkIndexTail&) = delete;

    // Records one walked chunk of the given kind, of a format whose header
    // class is kClass. Only a chunk that ends a block replaces the kept
    // entry. It is kept as raw bytes, so the walk does no allocation and no
    // virtual call per chunk; Last() makes the CChunkInfo when a repair asks
    // for it.
    template <EHeaderClass kClass>
    void Append(std::int64_t offset, const std::uint8_t* raw, std::int32_t file, int kind)
    {
        if (!EndsBlock(kind))
            return;
        constexpr const CTapeFormat& kFormat = TapeFormatOf(kClass);
        m_offset = offset;
        m_file = file;
        m_format = &kFormat;
        std::memcpy(m_raw, raw, kFormat.hdrSize);
        m_end = -1;
        m_hasEntry = true;
    }
    // Records the end of a complete SIMH record or tapemark, whose header
    // images the walk does not make.
    void AppendEnd(std::int64_t end, std::int32_t file)
    {
        m_end = end;
        m_file = file;
        m_hasEntry = true;
    }

    [[nodiscard]] bool IsEmpty() const { return !m_hasEntry; }

    // The last chunk after which a block is complete; only when not empty.
    [[nodiscard]] CChunkInfo Last() const { return CChunkInfo(m_offset, m_raw, m_file, *m_format); }
    // Where the image is cut back to: the end of that chunk; only when not
    // empty.
    [[nodiscard]] std::int64_t EndOffset() const { return m_end >= 0 ? m_end : Last().EndOffset(); }

    void RemoveAll() { m_hasEntry = false; }

private:
    std::int64_t m_offset = 0;
    std::int64_t m_end = -1;  // set by AppendEnd
    std::int32_t m_file = 0;
    const CTapeFormat* m_format = &kAwsTapeFormat;
    std::uint8_t m_raw[kMaxHdrSize] = {};
    bool m_hasEntry = false;
};
