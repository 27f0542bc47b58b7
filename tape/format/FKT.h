#pragma once
// FakeTape header, 12 ASCII characters: previous length, current length and
// their exclusive or as a check field, four upper-case hex digits each.

#include "tape/format/ChunkHdr.h"

class CFKTChunkHdr final : public CChunkHdr {
public:
    static constexpr std::size_t kSize = 12;
    static constexpr EHeaderClass kClass = EHeaderClass::FakeTape;
    static_assert(kSize == kFakeTapeFormat.hdrSize);

    CFKTChunkHdr();
    explicit CFKTChunkHdr(const std::uint8_t* raw) { LoadHdr(raw); }
    CFKTChunkHdr(const CFKTChunkHdr&) = default;
    CFKTChunkHdr& operator=(const CFKTChunkHdr&) = default;

    // Classifies a raw 12-character header without an object.
    [[nodiscard]] static int KindOf(const std::uint8_t* raw);
    [[nodiscard]] static bool IsValidRaw(const std::uint8_t* raw);

    void BuildHdr(std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t flags1, std::uint8_t flags2) override;
    void LoadHdr(const std::uint8_t* raw) override;
    using CChunkHdr::HdrBytes;
    [[nodiscard]] std::uint8_t* HdrBytes() override { return m_chars; }
    [[nodiscard]] std::size_t HdrSize() const override { return kSize; }
    [[nodiscard]] int ChunkKind() const override { return KindOf(m_chars); }
    [[nodiscard]] std::uint16_t CurLen() const override;
    [[nodiscard]] std::uint16_t PrevLen() const override;
    [[nodiscard]] std::uint16_t XorLen() const override;
    [[nodiscard]] std::uint8_t Flags1() const override { return 0; }
    [[nodiscard]] std::uint8_t Flags2() const override { return 0; }
    [[nodiscard]] bool IsValid() const override { return IsValidRaw(m_chars); }
    // FakeTape keeps one block per chunk, so these answer for the format, not
    // for the header; ChunkKind() tells the kind of a particular chunk.
    [[nodiscard]] bool IsBlockBegin() const override { return true; }
    [[nodiscard]] bool IsBlockMiddle() const override { return false; }
    [[nodiscard]] bool IsBlockEnd() const override { return true; }
    [[nodiscard]] bool IsWholeBlock() const override { return true; }
    [[nodiscard]] bool IsTapeMark() const override;
    [[nodiscard]] bool IsCompressed() const override { return false; }
    [[nodiscard]] bool IsHetCompressed() const override { return false; }
    [[nodiscard]] bool IsZlib() const override { return false; }
    [[nodiscard]] bool IsBzip2() const override { return false; }
    [[nodiscard]] const CTapeFormat& Format() const override { return kFakeTapeFormat; }

private:
    std::uint8_t m_chars[kSize];
};
