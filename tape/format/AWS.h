/*
 * Wraps one AWSTAPE header as a CChunkHdr that keeps only the stored bytes. Every kind query,
 * IsValid included, runs KindOf over them on each call, so writing through HdrBytes changes the
 * answers at once, with no cached state to refresh.
 */
#pragma once
// AWSTAPE header, 6 bytes: current length (LE16), previous length (LE16),
// flags byte 1, flags byte 2 (tape/format/AWSHeaderRules.h names the bits).

#include "tape/format/AWSHeaderRules.h"
#include "tape/format/ChunkHdr.h"

class CAWSChunkHdr final : public CChunkHdr {
public:
    static constexpr std::size_t kSize = 6;
    static constexpr EHeaderClass kClass = EHeaderClass::Aws;
    // Ties the class's size to the format table, so the two cannot drift apart.
    static_assert(kSize == kAwsTapeFormat.hdrSize);

    CAWSChunkHdr() = default;
    // raw must point to at least kSize bytes; they are copied in.
    explicit CAWSChunkHdr(const std::uint8_t* raw) { LoadHdr(raw); }
    CAWSChunkHdr(const CAWSChunkHdr&) = default;
    CAWSChunkHdr& operator=(const CAWSChunkHdr&) = default;

    // Classifies a raw 6-byte header without an object: every rule.
    [[nodiscard]] static int KindOf(const std::uint8_t* raw);
    // The same, with the plain whole block decided inline, for loops over
    // every chunk of an image.
    [[nodiscard]] static int QuickKindOf(const std::uint8_t* raw)
    {
        // Gives what KindOf would give: flags1 0xA0, flags2 0 and a nonzero length pass every rule
        // there and land on ckWholeBlock.
        return AwsIsPlainWholeBlock(raw) ? ckWholeBlock : KindOf(raw);
    }

    void BuildHdr(std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t flags1, std::uint8_t flags2) override;
    void LoadHdr(const std::uint8_t* raw) override;
    using CChunkHdr::HdrBytes;
    [[nodiscard]] std::uint8_t* HdrBytes() override { return m_bytes; }
    [[nodiscard]] std::size_t HdrSize() const override { return kSize; }
    [[nodiscard]] int ChunkKind() const override { return KindOf(m_bytes); }
    [[nodiscard]] std::uint16_t CurLen() const override;
    [[nodiscard]] std::uint16_t PrevLen() const override;
    // AWSTAPE headers carry no check field.
    [[nodiscard]] std::uint16_t XorLen() const override { return 0; }
    [[nodiscard]] std::uint8_t Flags1() const override { return m_bytes[4]; }
    [[nodiscard]] std::uint8_t Flags2() const override { return m_bytes[5]; }
    [[nodiscard]] bool IsValid() const override { return ChunkKind() != ckInvalid; }
    [[nodiscard]] bool IsBlockBegin() const override { return ChunkKind() == ckBlockBegin; }
    [[nodiscard]] bool IsBlockMiddle() const override { return ChunkKind() == ckBlockMiddle; }
    [[nodiscard]] bool IsBlockEnd() const override { return ChunkKind() == ckBlockEnd; }
    [[nodiscard]] bool IsWholeBlock() const override { return ChunkKind() == ckWholeBlock; }
    [[nodiscard]] bool IsTapeMark() const override { return ChunkKind() == ckTapeMark; }
    [[nodiscard]] bool IsCompressed() const override;
    [[nodiscard]] bool IsHetCompressed() const override;
    [[nodiscard]] bool IsZlib() const override;
    [[nodiscard]] bool IsBzip2() const override;
    [[nodiscard]] const CTapeFormat& Format() const override { return kAwsTapeFormat; }

private:
    // An all-zero header classifies as ckInvalid, because no segment bit means a middle chunk, and
    // a middle chunk needs data.
    std::uint8_t m_bytes[kSize] = {};
};
