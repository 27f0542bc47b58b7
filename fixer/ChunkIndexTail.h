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

#include "tape/ChunkInfo.h"

class CChunkIndexTail {
public:
    CChunkIndexTail() = default;
    CChunkIndexTail(const CChunkIndexTail&) = delete;
    CChunkIndexTail& operator=(const CChunkIndexTail&) = delete;

    // Records one walked chunk of the given kind. Only a chunk that ends a
    // block replaces the kept entry; segments of an unfinished block are not
    // kept.
    void Append(std::int64_t offset, const std::uint8_t* raw, std::int32_t file, bool isFakeTape, int kind)
    {
        if (!EndsBlock(kind))
            return;
        // The header object is reused while the format stays the same, so a
        // walk of millions of chunks allocates nothing per chunk.
        if (m_hasEntry && m_last.m_pHdr && m_last.m_pHdr->IsFakeTape() == isFakeTape) {
            m_last.m_nOffset = offset;
            m_last.m_nFile = file;
            m_last.m_pHdr->LoadHdr(raw);
        } else {
            m_last.SetChunk(offset, raw, file, isFakeTape);
        }
        m_hasEntry = true;
    }

    [[nodiscard]] bool IsEmpty() const { return !m_hasEntry; }
    // The last chunk after which a block is complete; only when not empty.
    [[nodiscard]] const CChunkInfo& Last() const { return m_last; }

    void RemoveAll()
    {
        m_hasEntry = false;
        m_last = CChunkInfo();
    }

private:
    CChunkInfo m_last;
    bool m_hasEntry = false;
};
