/*
 * Classifies and fills the 4-byte header image of a SIMH index entry: KindOf reads its flags byte,
 * BuildHdr writes length and flags, LoadHdr copies an image in.
 */
#include "tape/format/SIMH.h"

#include <cstring>

int CSimhChunkHdr::KindOf(const std::uint8_t* raw)
{
    const std::uint8_t flags = raw[2];
    const bool hasData = (raw[0] | raw[1]) != 0;
    if (raw[3] != 0 || (flags & simh::kReservedFlags) != 0)
        return ckInvalid;
    if ((flags & simh::kTapeMarkFlag) != 0)
        return flags == simh::kTapeMarkFlag && !hasData ? ckTapeMark : ckInvalid;
    // kPad without kEob is rejected because the pad byte follows only a record's last entry; a
    // data entry also needs a nonzero length.
    if (!hasData || ((flags & simh::kPad) != 0 && (flags & simh::kEob) == 0))
        return ckInvalid;
    switch (flags & (simh::kBob | simh::kEob)) {
    case simh::kBob | simh::kEob: return ckWholeBlock;
    case simh::kBob: return ckBlockBegin;
    case simh::kEob: return ckBlockEnd;
    default: return ckBlockMiddle;
    }
}

void CSimhChunkHdr::BuildHdr(std::uint16_t curLen, std::uint16_t, std::uint8_t flags1, std::uint8_t)
{
    simh::PutEntry(m_bytes, curLen, flags1);
}

void CSimhChunkHdr::LoadHdr(const std::uint8_t* raw) { std::memcpy(m_bytes, raw, kSize); }
