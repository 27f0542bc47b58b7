/*
 * Turns records in a single-byte code page into UTF-8 text lines, each ending in a newline. The
 * constructor fills three 256-entry tables from the code page: an ASCII byte or marker, the packed
 * UTF-8 form, and its length. Encode tries the ASCII table first and falls back to the packed
 * forms only when a marker turns up.
 */
#include "tape/TextLines.h"

#include <bit>
#include <cstring>

#include "utility/CodePage.h"

static_assert(std::endian::native == std::endian::little, "Encode stores the UTF-8 forms as little-endian words");

CTextLineEncoder::CTextLineEncoder(int codePage, bool stripTrailingBlanks)
    : m_blank(IsEbcdicCodePage(codePage) ? 0x40 : 0x20), m_bStrip(stripTrailingBlanks)
{
    const std::array<char16_t, 256>& table = CodePageTable(codePage);
    for (std::size_t b = 0; b < 256; ++b) {
        const std::uint32_t c = table[b];
        // Every character outside ASCII becomes 0x80, so one OR over the first pass's output shows
        // whether the long way is needed.
        m_single[b] = static_cast<std::uint8_t>(c < 0x80 ? c : 0x80);
        if (c < 0x80) {
            m_utf8[b] = c;
            m_length[b] = 1;
        } else if (c < 0x800) {
            // For example, 0xE9 gives 0xC3 then 0xA9, kept as the word 0xA9C3 with length 2. Table
            // entries are 16-bit, so three bytes is the longest form.
            m_utf8[b] = (0xC0 | (c >> 6)) | ((0x80 | (c & 0x3F)) << 8);
            m_length[b] = 2;
        } else {
            m_utf8[b] = (0xE0 | (c >> 12)) | ((0x80 | ((c >> 6) & 0x3F)) << 8) | ((0x80 | (c & 0x3F)) << 16);
            m_length[b] = 3;
        }
    }
}

std::size_t CTextLineEncoder::Encode(const std::uint8_t* data, std::size_t length, std::uint8_t* out) const
{
    // The blank is 0x40 for EBCDIC pages and 0x20 otherwise, and it is stripped before either pass
    // runs.
    if (m_bStrip)
        while (length > 0 && data[length - 1] == m_blank)
            --length;
    // One pass through the single-byte table; only a record that holds a
    // character beyond ASCII is written again the long way.
    // Eight bytes at a time: one load, eight table look-ups, one store.
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t in = 0;
        std::memcpy(&in, data + i, 8);
        const auto at = [&](int k) { return static_cast<std::uint64_t>(m_single[(in >> (8 * k)) & 0xFF]) << (8 * k); };
        const std::uint64_t word = at(0) | at(1) | at(2) | at(3) | at(4) | at(5) | at(6) | at(7);
        std::memcpy(out + i, &word, 8);
        any |= word;
    }
    for (; i < length; ++i) {
        const std::uint8_t c = m_single[data[i]];
        out[i] = c;
        any |= c;
    }
    if ((any & 0x8080808080808080ull) == 0) {
        out[length] = '\n';
        return length + 1;
    }
    // This pass rewrites out from its start. Each store writes four bytes, but the next character
    // or the newline overwrites the spare ones. Out must hold 3 × length + 1 bytes.
    std::uint8_t* at = out;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = data[i];
        // Little-endian store: the character's first byte lands first.
        std::memcpy(at, &m_utf8[b], 4);
        at += m_length[b];
    }
    *at++ = '\n';
    return static_cast<std::size_t>(at - out);
}
