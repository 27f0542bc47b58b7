#pragma once
// SIMH magtape (.tap): every object begins with a 32-bit little-endian
// control word. A data record is the word (its length), the data padded to
// an even length, and the same word again; 0 is a tapemark; 0xFFFFFFFF ends
// the medium; the top four bits of a word are its class (0 good data, 8 data
// with the error flag, 1-7 and 9-D private records bracketed like data, E
// and F single-word markers such as the erase gap 0xFFFFFFFE). The sources
// are cited in docs/DESIGN.md.
//
// A record may be far longer than one chunk of the index can say (16-bit
// lengths): in the index it becomes one block of one or more entries of at
// most 65,535 data bytes each. An entry's header image is not a copy of
// bytes in the file but made for the index, 4 bytes: the entry's data
// length (LE16), a flags byte and a zero byte. Where the entry lies says
// how many bytes of the file go with it besides its data: the first entry of
// a record (and a tapemark) has the 4-byte length word before it, the last
// one the pad byte of an odd record and the trailing copy after it.

#include <cstdint>

#include "tape/format/ChunkHdr.h"

namespace simh {

inline constexpr std::uint32_t kTapeMark = 0;
inline constexpr std::uint32_t kEndOfMedium = 0xFFFFFFFF;
inline constexpr std::uint32_t kEraseGap = 0xFFFFFFFE;
inline constexpr std::uint32_t kClassMask = 0xF0000000;
inline constexpr std::uint32_t kLengthMask = 0x0FFFFFFF;
inline constexpr std::uint32_t kErrorFlag = 0x80000000;  // class 8
inline constexpr std::uint32_t kWordSize = 4;
// The longest record: a 28-bit length.
inline constexpr std::uint32_t kMaxRecord = kLengthMask;

// What a control word announces.
enum class EWord {
    TapeMark,
    EndOfMedium,
    Marker,         // a single-word marker: erase gap, class E or F
    Record,         // class 0: good data
    BadRecord,      // class 8: data with the error flag
    PrivateRecord,  // classes 1-7 and 9-D: bracketed like data, not tape data
    Invalid,        // a record class with length 0
};

[[nodiscard]] constexpr std::uint32_t Word(const std::uint8_t* raw)
{
    return static_cast<std::uint32_t>(raw[0]) | (static_cast<std::uint32_t>(raw[1]) << 8) |
           (static_cast<std::uint32_t>(raw[2]) << 16) | (static_cast<std::uint32_t>(raw[3]) << 24);
}

constexpr void PutWord(std::uint8_t* raw, std::uint32_t word)
{
    raw[0] = static_cast<std::uint8_t>(word);
    raw[1] = static_cast<std::uint8_t>(word >> 8);
    raw[2] = static_cast<std::uint8_t>(word >> 16);
    raw[3] = static_cast<std::uint8_t>(word >> 24);
}

[[nodiscard]] constexpr std::uint32_t WordClass(std::uint32_t word) { return word >> 28; }
[[nodiscard]] constexpr std::uint32_t RecordLength(std::uint32_t word) { return word & kLengthMask; }
// Bytes of a record's data as stored: padded to an even length.
[[nodiscard]] constexpr std::uint64_t PaddedLength(std::uint32_t length) { return length + (length & 1u); }

[[nodiscard]] constexpr EWord Classify(std::uint32_t word)
{
    if (word == kTapeMark)
        return EWord::TapeMark;
    if (word == kEndOfMedium)
        return EWord::EndOfMedium;
    const std::uint32_t wordClass = WordClass(word);
    if (wordClass >= 0xE)
        return EWord::Marker;
    if (RecordLength(word) == 0)
        return EWord::Invalid;
    if (wordClass == 0)
        return EWord::Record;
    return wordClass == 8 ? EWord::BadRecord : EWord::PrivateRecord;
}

// Flags of an index entry's header image.
inline constexpr std::uint8_t kBob = 0x80;       // the record begins here: its length word comes first
inline constexpr std::uint8_t kTapeMarkFlag = 0x40;
inline constexpr std::uint8_t kEob = 0x20;       // the record ends here: pad byte and trailing copy follow
inline constexpr std::uint8_t kPad = 0x10;       // (with kEob) the record is odd: one pad byte
inline constexpr std::uint8_t kBad = 0x08;       // the record carries the error flag (class 8)
inline constexpr std::uint8_t kReservedFlags = 0x07;

// The most data bytes of one index entry.
inline constexpr std::uint32_t kMaxEntryData = 65535;

constexpr void PutEntry(std::uint8_t* raw, std::uint16_t curLen, std::uint8_t flags)
{
    raw[0] = static_cast<std::uint8_t>(curLen & 0xFF);
    raw[1] = static_cast<std::uint8_t>(curLen >> 8);
    raw[2] = flags;
    raw[3] = 0;
}

[[nodiscard]] constexpr std::uint16_t EntryLen(const std::uint8_t* raw)
{
    return static_cast<std::uint16_t>(raw[0] | (raw[1] << 8));
}

// Bytes of the file before an entry's data, and after it.
[[nodiscard]] constexpr std::uint32_t LeadOf(std::uint8_t flags)
{
    return (flags & (kBob | kTapeMarkFlag)) != 0 ? kWordSize : 0;
}
[[nodiscard]] constexpr std::uint32_t TrailOf(std::uint8_t flags)
{
    return (flags & kEob) != 0 ? kWordSize + ((flags & kPad) != 0 ? 1 : 0) : 0;
}
// From an entry's offset to the next entry's.
[[nodiscard]] constexpr std::int64_t SpanOf(std::uint8_t flags, std::uint16_t curLen)
{
    return static_cast<std::int64_t>(LeadOf(flags)) + curLen + TrailOf(flags);
}

}  // namespace simh

class CSimhChunkHdr final : public CChunkHdr {
public:
    static constexpr std::size_t kSize = 4;
    static constexpr EHeaderClass kClass = EHeaderClass::Simh;

    CSimhChunkHdr() = default;
    explicit CSimhChunkHdr(const std::uint8_t* raw) { LoadHdr(raw); }
    CSimhChunkHdr(const CSimhChunkHdr&) = default;
    CSimhChunkHdr& operator=(const CSimhChunkHdr&) = default;

    // Classifies an entry's header image without an object.
    [[nodiscard]] static int KindOf(const std::uint8_t* raw);

    // flags1 is the entry's flags byte; prevLen and flags2 are not kept.
    void BuildHdr(std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t flags1, std::uint8_t flags2) override;
    void LoadHdr(const std::uint8_t* raw) override;
    using CChunkHdr::HdrBytes;
    [[nodiscard]] std::uint8_t* HdrBytes() override { return m_bytes; }
    // The bytes of the file before the entry's data: the length word of a
    // record's first entry or of a tapemark, none for the rest.
    [[nodiscard]] std::size_t HdrSize() const override { return simh::LeadOf(m_bytes[2]); }
    [[nodiscard]] std::size_t TrailerSize() const override { return simh::TrailOf(m_bytes[2]); }
    [[nodiscard]] int ChunkKind() const override { return KindOf(m_bytes); }
    [[nodiscard]] std::uint16_t CurLen() const override { return simh::EntryLen(m_bytes); }
    [[nodiscard]] std::uint16_t PrevLen() const override { return 0; }
    [[nodiscard]] std::uint16_t XorLen() const override { return 0; }
    [[nodiscard]] std::uint8_t Flags1() const override { return m_bytes[2]; }
    [[nodiscard]] std::uint8_t Flags2() const override { return 0; }
    [[nodiscard]] bool IsValid() const override { return ChunkKind() != ckInvalid; }
    [[nodiscard]] bool IsBlockBegin() const override { return ChunkKind() == ckBlockBegin; }
    [[nodiscard]] bool IsBlockMiddle() const override { return ChunkKind() == ckBlockMiddle; }
    [[nodiscard]] bool IsBlockEnd() const override { return ChunkKind() == ckBlockEnd; }
    [[nodiscard]] bool IsWholeBlock() const override { return ChunkKind() == ckWholeBlock; }
    [[nodiscard]] bool IsTapeMark() const override { return ChunkKind() == ckTapeMark; }
    [[nodiscard]] bool IsCompressed() const override { return false; }
    [[nodiscard]] bool IsHetCompressed() const override { return false; }
    [[nodiscard]] bool IsZlib() const override { return false; }
    [[nodiscard]] bool IsBzip2() const override { return false; }
    [[nodiscard]] const CTapeFormat& Format() const override { return kSimhTapeFormat; }
    // The record carries the error flag (class 8).
    [[nodiscard]] bool IsBadRecord() const { return (m_bytes[2] & simh::kBad) != 0; }

private:
    std::uint8_t m_bytes[kSize] = {};
};
