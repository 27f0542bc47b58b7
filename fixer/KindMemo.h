#pragma once
// Chunk kinds for the walk, the AWSTAPE ones remembered from the header
// before: consecutive headers of an image nearly always share the key their
// kind follows from (AwsKindKey). FakeTape kinds depend on every character,
// so they are worked out each time.

#include <cstdint>

#include "tape/format/AWS.h"
#include "tape/format/FKT.h"

template <class THdr>
class CKindMemo;

template <>
class CKindMemo<CAWSChunkHdr> {
public:
    [[nodiscard]] int KindOf(const std::uint8_t* raw)
    {
        const std::uint32_t key = AwsKindKey(raw);
        if (key != m_key) {
            m_key = key;
            m_kind = CAWSChunkHdr::KindOf(raw);
        }
        return m_kind;
    }

private:
    std::uint32_t m_key = UINT32_MAX;  // no header has this key
    int m_kind = ckInvalid;
};

template <>
class CKindMemo<CFKTChunkHdr> {
public:
    [[nodiscard]] int KindOf(const std::uint8_t* raw) const { return CFKTChunkHdr::KindOf(raw); }
};
