/*
 * Parses and builds FakeTape headers: twelve ASCII hex characters in three 4-digit fields, holding
 * the previous length, the current length and their XOR. A header is valid only when all three
 * fields parse and the XOR matches. Its kind then follows from the current length alone, so
 * FakeTape blocks are single chunks.
 */
#include "tape/format/FKT.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kPrevField = 0;
constexpr int kCurField = 4;
constexpr int kXorField = 8;

int HexDigit(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// One 4-character field: its value, or -1 when it is not exactly four hex
// digits. Parsed by hand because the fixer and the scan run this for every
// header of an image.
int FieldValue(const std::uint8_t* field)
{
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigit(field[i]);
        if (digit < 0)
            return -1;
        // Example: "01A0" builds up 0, 1, 0x1A, 0x1A0 = 416.
        value = (value << 4) | digit;
    }
    return value;
}

// The accessors read an unparsable field as 0 instead of failing.
std::uint16_t FieldOrZero(const std::uint8_t* field)
{
    const int value = FieldValue(field);
    return static_cast<std::uint16_t>(value < 0 ? 0 : value);
}

}  // namespace

// All '0' characters form a valid tapemark: 0 XOR 0 is 0, and the current length is zero.
CFKTChunkHdr::CFKTChunkHdr() { std::memset(m_chars, '0', kSize); }

bool CFKTChunkHdr::IsValidRaw(const std::uint8_t* raw)
{
    const int cur = FieldValue(raw + kCurField);
    if (cur < 0)
        return false;
    const int prev = FieldValue(raw + kPrevField);
    if (prev < 0)
        return false;
    const int check = FieldValue(raw + kXorField);
    if (check < 0)
        return false;
    // Example: prev 0100 and cur 0200 need check 0300.
    return (prev ^ cur) == check;
}

int CFKTChunkHdr::KindOf(const std::uint8_t* raw)
{
    if (!IsValidRaw(raw))
        return ckInvalid;
    return std::memcmp(raw + kCurField, "0000", 4) == 0 ? ckTapeMark : ckWholeBlock;
}

void CFKTChunkHdr::BuildHdr(std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t, std::uint8_t)
{
    char text[13];
    // Writes uppercase hex; the 13th byte holds the terminator that snprintf writes. Example: prev
    // 0x0100 and cur 0x0050 give "010000500150".
    std::snprintf(text, sizeof text, "%04X%04X%04X", static_cast<unsigned>(prevLen), static_cast<unsigned>(curLen),
                  static_cast<unsigned>(prevLen ^ curLen));
    std::memcpy(m_chars, text, kSize);
}

void CFKTChunkHdr::LoadHdr(const std::uint8_t* raw) { std::memcpy(m_chars, raw, kSize); }

std::uint16_t CFKTChunkHdr::CurLen() const { return FieldOrZero(m_chars + kCurField); }

std::uint16_t CFKTChunkHdr::PrevLen() const { return FieldOrZero(m_chars + kPrevField); }

std::uint16_t CFKTChunkHdr::XorLen() const { return FieldOrZero(m_chars + kXorField); }

// Looks only at the current-length characters, without the validity test that KindOf makes.
bool CFKTChunkHdr::IsTapeMark() const { return std::memcmp(m_chars + kCurField, "0000", 4) == 0; }
