/*
 * Builds and copies chunk index entries. Every header object comes from MakeChunkHdr, which picks
 * the class from the format's header class. A copy is therefore a new header of the source's class
 * loaded from its bytes, not a shared pointer.
 */
#include "tape/format/ChunkInfo.h"

#include "tape/format/AWS.h"
#include "tape/format/FKT.h"
#include "tape/format/SIMH.h"

std::unique_ptr<CChunkHdr> MakeChunkHdr(const std::uint8_t* raw, const CTapeFormat& format)
{
    std::unique_ptr<CChunkHdr> hdr;
    switch (format.headerClass) {
    case EHeaderClass::FakeTape: hdr = std::make_unique<CFKTChunkHdr>(); break;
    case EHeaderClass::Simh: hdr = std::make_unique<CSimhChunkHdr>(); break;
    case EHeaderClass::Aws: hdr = std::make_unique<CAWSChunkHdr>(); break;
    }
    // With raw null, the header keeps whatever its class's default constructor set.
    if (raw != nullptr)
        hdr->LoadHdr(raw);
    return hdr;
}

CChunkInfo::CChunkInfo(std::int64_t offset, const std::uint8_t* raw, std::int32_t file, const CTapeFormat& format)
{
    SetChunk(offset, raw, file, format);
}

CChunkInfo::CChunkInfo(const CChunkInfo& other)
    : m_nOffset(other.m_nOffset),
      m_nFile(other.m_nFile),
      m_pHdr(other.m_pHdr ? MakeChunkHdr(other.m_pHdr->HdrBytes(), other.m_pHdr->Format()) : nullptr)
{
}

CChunkInfo& CChunkInfo::operator=(const CChunkInfo& other)
{
    if (this != &other) {
        m_nOffset = other.m_nOffset;
        m_nFile = other.m_nFile;
        m_pHdr = other.m_pHdr ? MakeChunkHdr(other.m_pHdr->HdrBytes(), other.m_pHdr->Format()) : nullptr;
    }
    return *this;
}

void CChunkInfo::SetChunk(std::int64_t offset, const std::uint8_t* raw, std::int32_t file, const CTapeFormat& format)
{
    m_nOffset = offset;
    m_nFile = file;
    m_pHdr = MakeChunkHdr(raw, format);
}

// Example: an AWS chunk at offset 100 with current length 4096 ends at 100 + 6 + 4096 = 4202.
// Without a header, the entry ends where it starts.
std::int64_t CChunkInfo::EndOffset() const
{
    if (!m_pHdr)
        return m_nOffset;
    return m_nOffset + static_cast<std::int64_t>(m_pHdr->HdrSize()) + m_pHdr->CurLen() +
           static_cast<std::int64_t>(m_pHdr->TrailerSize());
}
