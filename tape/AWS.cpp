/*
 * Reads and writes the header of an AWS-format tape chunk. It holds two little-endian 16-bit
 * lengths, this chunk's and then the one before's, and two flag bytes. KindOf checks the flag
 * bytes against every flag rule and sorts them into a chunk kind.
 */
#include "tape/AWS.h"

#include <cstring>

// Takes raw bytes so a scan can classify a header without a header object. Example: length 100
// with flags 0xA1 and 0x00 passes every check, masks to 0xA0 and is a whole block; the same flags
// with length 0 are invalid.
int CAWSChunkHdr::KindOf(const std::uint8_t* raw)
{
    const std::uint8_t f1 = raw[4];
    const std::uint8_t f2 = raw[5];
    const bool hasData = (raw[0] | raw[1]) != 0;

    if (f1 & 0x0C)
        return ckInvalid;
    if (f2 & 0x3F)
        return ckInvalid;
    if ((f1 & 0x03) == 0x03)
        return ckInvalid;
    if ((f2 & 0xC0) == 0xC0)
        return ckInvalid;
    if ((f1 & 0x03) && (f2 & 0xC0))
        return ckInvalid;  // HET and Bus-Tech compression never combine
    if ((f1 & FLAGS1_TAPEMARK) && (f1 != FLAGS1_TAPEMARK || f2 != 0))
        return ckInvalid;  // a tapemark carries no other flag, not even the spare bit

    // The two low bits are compression and 0x0C is already zero here, so only 0x80, 0x40, 0x20 and
    // 0x10 pick the kind; 0x10 never changes it.
    switch (f1 & 0xFC) {
    case 0x00:
    case 0x10: return hasData ? ckBlockMiddle : ckInvalid;
    case 0x20:
    case 0x30: return hasData ? ckBlockEnd : ckInvalid;
    case 0x40: return hasData ? ckInvalid : ckTapeMark;
    case 0x80:
    case 0x90: return hasData ? ckBlockBegin : ckInvalid;
    case 0xA0:
    case 0xB0: return hasData ? ckWholeBlock : ckInvalid;
    default: return ckInvalid;
    }
}

// Both lengths are stored low byte first.
void CAWSChunkHdr::BuildHdr(std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t flags1, std::uint8_t flags2)
{
    m_bytes[0] = static_cast<std::uint8_t>(curLen & 0xFF);
    m_bytes[1] = static_cast<std::uint8_t>(curLen >> 8);
    m_bytes[2] = static_cast<std::uint8_t>(prevLen & 0xFF);
    m_bytes[3] = static_cast<std::uint8_t>(prevLen >> 8);
    m_bytes[4] = flags1;
    m_bytes[5] = flags2;
}

void CAWSChunkHdr::LoadHdr(const std::uint8_t* raw) { std::memcpy(m_bytes, raw, kSize); }

std::uint16_t CAWSChunkHdr::CurLen() const
{
    return static_cast<std::uint16_t>(m_bytes[0] | (m_bytes[1] << 8));
}

std::uint16_t CAWSChunkHdr::PrevLen() const
{
    return static_cast<std::uint16_t>(m_bytes[2] | (m_bytes[3] << 8));
}

bool CAWSChunkHdr::IsCompressed() const { return (Flags1() & 0x03) || (Flags2() & 0xC0); }

bool CAWSChunkHdr::IsHetCompressed() const { return (Flags1() & 0x03) != 0; }

bool CAWSChunkHdr::IsZlib() const { return (Flags1() & FLAGS1_ZLIB) || (Flags2() & FLAGS2_BT_ZLIB); }

bool CAWSChunkHdr::IsBzip2() const { return (Flags1() & FLAGS1_BZIP2) != 0; }
