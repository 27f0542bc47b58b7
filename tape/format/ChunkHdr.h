#pragma once
// The chunk header family: one header of a tape image in its on-disk form.
// A chunk is a header plus the data bytes it announces; a tapemark is a header
// with no data. CAWSChunkHdr (AWS.h) holds the 6 binary bytes of the AWSTAPE
// family (plain, HET, Bus-Tech), CFKTChunkHdr (FKT.h) the 12 hexadecimal
// characters of FakeTape, CSimhChunkHdr (SIMH.h) an index entry of a SIMH
// record.

#include <cstddef>
#include <cstdint>

#include "tape/format/TapeFormats.h"

enum EChunkKind : int {
    ckInvalid = 0,      // the header breaks a rule of its format
    ckBlockBegin = 1,   // first chunk of a block that continues
    ckBlockMiddle = 2,  // inner chunk of such a block
    ckBlockEnd = 3,     // last chunk of such a block
    ckWholeBlock = 4,   // a complete block in one chunk
    ckTapeMark = 5,
};

// True for the kinds after which a block is complete: the points a damaged
// image can be cut back to.
[[nodiscard]] constexpr bool EndsBlock(int kind)
{
    return kind == ckBlockEnd || kind == ckWholeBlock || kind == ckTapeMark;
}

class CChunkHdr {
public:
    virtual ~CChunkHdr() = default;

    virtual void BuildHdr(std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t flags1, std::uint8_t flags2) = 0;
    virtual void LoadHdr(const std::uint8_t* raw) = 0;
    // The header image, read and written in place (e.g. as a read buffer).
    [[nodiscard]] virtual std::uint8_t* HdrBytes() = 0;
    [[nodiscard]] virtual std::size_t HdrSize() const = 0;
    // Bytes of the file that follow the chunk's data and belong to it: a
    // SIMH record's pad byte and trailing length; none elsewhere.
    [[nodiscard]] virtual std::size_t TrailerSize() const { return 0; }
    [[nodiscard]] virtual int ChunkKind() const = 0;
    [[nodiscard]] virtual std::uint16_t CurLen() const = 0;
    [[nodiscard]] virtual std::uint16_t PrevLen() const = 0;
    [[nodiscard]] virtual std::uint16_t XorLen() const = 0;
    [[nodiscard]] virtual std::uint8_t Flags1() const = 0;
    [[nodiscard]] virtual std::uint8_t Flags2() const = 0;
    [[nodiscard]] virtual bool IsValid() const = 0;
    [[nodiscard]] virtual bool IsBlockBegin() const = 0;
    [[nodiscard]] virtual bool IsBlockMiddle() const = 0;
    [[nodiscard]] virtual bool IsBlockEnd() const = 0;
    [[nodiscard]] virtual bool IsWholeBlock() const = 0;
    [[nodiscard]] virtual bool IsTapeMark() const = 0;
    [[nodiscard]] virtual bool IsCompressed() const = 0;
    [[nodiscard]] virtual bool IsHetCompressed() const = 0;
    [[nodiscard]] virtual bool IsZlib() const = 0;
    [[nodiscard]] virtual bool IsBzip2() const = 0;
    // The format whose header class this is.
    [[nodiscard]] virtual const CTapeFormat& Format() const = 0;
    // The old two-way question, for the tests that still ask it.
    [[nodiscard]] bool IsFakeTape() const { return Format().headerClass == EHeaderClass::FakeTape; }

    // Read-only view of the header image.
    [[nodiscard]] const std::uint8_t* HdrBytes() const { return const_cast<CChunkHdr*>(this)->HdrBytes(); }

protected:
    CChunkHdr() = default;
    CChunkHdr(const CChunkHdr&) = default;
    CChunkHdr& operator=(const CChunkHdr&) = default;
};
