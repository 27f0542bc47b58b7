#pragma once
// Records as lines of UTF-8 text: every byte decoded in a single-byte code
// page (Windows-1252 or EBCDIC 37, 500, 1047, 924) and the line ended with
// "\n", optionally without the record's trailing blanks.

#include <array>
#include <cstddef>
#include <cstdint>

class CTextLineEncoder {
public:
    CTextLineEncoder(int codePage, bool stripTrailingBlanks);

    // Room Encode needs for a record of length bytes.
    [[nodiscard]] static constexpr std::size_t MaxLineBytes(std::size_t length) { return 3 * length + 4; }
    // Writes the record's line to out, which has MaxLineBytes(length) bytes
    // of room; gives the bytes of the line.
    std::size_t Encode(const std::uint8_t* data, std::size_t length, std::uint8_t* out) const;

private:
    // Each byte's UTF-8 form, first byte lowest, written four bytes at a time.
    std::array<std::uint32_t, 256> m_utf8{};
    std::array<std::uint8_t, 256> m_length{};
    // Most records decode to one byte per byte: those are translated through
    // this table, whose high bit marks a byte that needs more.
    std::array<std::uint8_t, 256> m_single{};
    std::uint8_t m_blank;
    bool m_bStrip;
};
