/*
 * Builds per-code-page tables that turn each record byte into UTF-8, then writes records through
 * them. The constructor fills three tables: a single-byte translation, a packed UTF-8 word per
 * byte, and its length. Encode first translates the whole record through the single-byte table and
 * rewrites it byte by byte only when some byte needs more than one UTF-8 byte.
 */
#include "tape/extract/TextLines.h"

#include <bit>
#include <cstring>

#include "tape/extract/ByteTranslate.h"
#include "utility/CodePage.h"

static_assert(std::endian::native == std::endian::little, "Encode stores the UTF-8 forms as little-endian words");

namespace {

const ByteTranslateFn kTranslate = ChosenByteTranslate();

}  // namespace

CTextLineEncoder::CTextLineEncoder(int codePage, bool stripTrailingBlanks)
    : m_blank(IsEbcdicCodePage(codePage) ? 0x40 : 0x20), m_bStrip(stripTrailingBlanks)
{
    const std::array<char16_t, 256>& table = CodePageTable(codePage);
    for (std::size_t b = 0; b < 256; ++b) {
        const std::uint32_t c = table[b];
        // A character beyond ASCII maps to 0x80, which Encode looks for in bit 0x80 of what
        // kTranslate returns.
        m_single[b] = static_cast<std::uint8_t>(c < 0x80 ? c : 0x80);
        if (c < 0x80) {
            m_utf8[b] = c;
            m_length[b] = 1;
        } else if (c < 0x800) {
            // Example: c = 0xE9 gives 0xC3 and 0xA9, stored as the word 0xA9C3, so the bytes C3 A9
            // come out in order.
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
    // The blank is 0x40 for an EBCDIC page and 0x20 otherwise; a record of blanks only becomes the
    // line "\n".
    if (m_bStrip)
        while (length > 0 && data[length - 1] == m_blank)
            --length;
    // One pass through the single-byte table; only a record that holds a
    // character beyond ASCII is written again the long way.
    if ((kTranslate(m_single.data(), data, length, out) & 0x80) == 0) {
        out[length] = '\n';
        return length + 1;
    }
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
