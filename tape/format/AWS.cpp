/*
 * Classifies and reads AWSTAPE headers held as six raw bytes. The length and compression accessors
 * hand the bytes to the helpers of AWSHeaderRules.h, and the kind is decided by KindOf alone.
 */
#include "tape/format/AWS.h"

#include <cstring>

int CAWSChunkHdr::KindOf(const std::uint8_t* raw)
{
    const std::uint8_t f1 = raw[4];
    const std::uint8_t f2 = raw[5];
    // Data is announced by a nonzero current length, and either of its two bytes counts.
    const bool hasData = (raw[0] | raw[1]) != 0;

    if ((f1 & FLAGS1_RESERVED) != 0 || (f2 & FLAGS2_RESERVED) != 0)
        return ckInvalid;
    // One compression at most: HET zlib or bzip2, or Bus-Tech zlib or
    // hardware.
    if ((f1 & FLAGS1_HET_COMPRESSION) == FLAGS1_HET_COMPRESSION || (f2 & FLAGS2_BT_COMPRESSION) == FLAGS2_BT_COMPRESSION)
        return ckInvalid;
    // Reached only with at most one bit of each compression family set; this rejects, for example,
    // flags1 0xA1 together with flags2 0x80.
    if ((f1 & FLAGS1_HET_COMPRESSION) != 0 && (f2 & FLAGS2_BT_COMPRESSION) != 0)
        return ckInvalid;
    if ((f1 & FLAGS1_TAPEMARK) != 0 && (f1 != FLAGS1_TAPEMARK || f2 != 0))
        return ckInvalid;  // a tapemark carries no other flag, not even the spare bit

    // The spare bit takes no part in the kind.
    switch (f1 & FLAGS1_SEGMENT) {
    // No segment bit marks a middle chunk. Every data kind needs a nonzero length and a tapemark
    // needs zero, so flags1 0xA0 with current length 0 is invalid.
    case 0: return hasData ? ckBlockMiddle : ckInvalid;
    case FLAGS1_EOB: return hasData ? ckBlockEnd : ckInvalid;
    case FLAGS1_TAPEMARK: return hasData ? ckInvalid : ckTapeMark;
    case FLAGS1_BOB: return hasData ? ckBlockBegin : ckInvalid;
    case FLAGS1_WHOLE_BLOCK: return hasData ? ckWholeBlock : ckInvalid;
    default: return ckInvalid;
    }
}

void CAWSChunkHdr::BuildHdr(std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t flags1, std::uint8_t flags2)
{
    AwsPutHeader(m_bytes, curLen, prevLen, flags1, flags2);
}

void CAWSChunkHdr::LoadHdr(const std::uint8_t* raw) { std::memcpy(m_bytes, raw, kSize); }

std::uint16_t CAWSChunkHdr::CurLen() const { return AwsCurLen(m_bytes); }

std::uint16_t CAWSChunkHdr::PrevLen() const { return AwsPrevLen(m_bytes); }

bool CAWSChunkHdr::IsCompressed() const { return AwsIsCompressed(Flags1(), Flags2()); }

bool CAWSChunkHdr::IsHetCompressed() const { return (Flags1() & FLAGS1_HET_COMPRESSION) != 0; }

bool CAWSChunkHdr::IsZlib() const { return (Flags1() & FLAGS1_ZLIB) || (Flags2() & FLAGS2_BT_ZLIB); }

bool CAWSChunkHdr::IsBzip2() const { return (Flags1() & FLAGS1_BZIP2) != 0; }
