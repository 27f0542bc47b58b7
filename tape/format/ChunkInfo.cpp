#include "tape/format/ChunkInfo.h"

#include "tape/format/AWS.h"
#include "tape/format/FKT.h"

std::unique_ptr<CChunkHdr> MakeChunkHdr(const std::uint8_t* raw, bool isFakeTape)
{
    if (isFakeTape)
        return std::make_unique<CFKTChunkHdr>(raw);
    return std::make_unique<CAWSChunkHdr>(raw);
}

CChunkInfo::CChunkInfo(std::int64_t offset, const std::uint8_t* raw, std::int32_t file, bool isFakeTape)
{
    SetChunk(offset, raw, file, isFakeTape);
}

CChunkInfo::CChunkInfo(const CChunkInfo& other)
    : m_nOffset(other.m_nOffset),
      m_nFile(other.m_nFile),
      m_pHdr(other.m_pHdr ? MakeChunkHdr(other.m_pHdr->HdrBytes(), other.m_pHdr->IsFakeTape()) : nullptr)
{
}

CChunkInfo& CChunkInfo::operator=(const CChunkInfo& other)
{
    if (this != &other) {
        m_nOffset = other.m_nOffset;
        m_nFile = other.m_nFile;
        m_pHdr = other.m_pHdr ? MakeChunkHdr(other.m_pHdr->HdrBytes(), other.m_pHdr->IsFakeTape()) : nullptr;
    }
    return *this;
}

void CChunkInfo::SetChunk(std::int64_t offset, const std::uint8_t* raw, std::int32_t file, bool isFakeTape)
{
    m_nOffset = offset;
    m_nFile = file;
    m_pHdr = MakeChunkHdr(raw, isFakeTape);
}

std::int64_t CChunkInfo::EndOffset() const
{
    if (!m_pHdr)
        return m_nOffset;
    return m_nOffset + static_cast<std::int64_t>(m_pHdr->HdrSize()) + m_pHdr->CurLen();
}
