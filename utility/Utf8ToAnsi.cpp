/*
 * Converts UTF-8 to Windows-1252 by decoding one code point at a time and searching the code page
 * table for a byte with that value; the first malformed sequence or unmappable character fails the
 * whole conversion.
 */
#include "utility/Utf8ToAnsi.h"

#include "utility/CodePage.h"

namespace {

// The code point of the UTF-8 sequence at text[at], advancing at; -1 for a
// malformed sequence.
long DecodeOne(const std::string& text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    long code = 0;
    long least = 0;
    // The lead byte sets how many continuation bytes follow and the smallest code point that
    // length may encode; a lone continuation byte or a lead of 0xF8 and above is malformed.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return -1;
    }
    for (int k = 0; k < extra; ++k) {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    // C3 A9 decodes to 0xE9 and passes, while the overlong C0 80 decodes to 0, below its minimum
    // of 0x80, and gives -1.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    return code;
}

}  // namespace

std::optional<std::string> Utf8ToAnsi(const std::string& utf8, std::size_t* badAt)
{
    const auto& table = CodePageTable(kCodePage1252);
    std::string ansi;
    ansi.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const long code = DecodeOne(utf8, at);
        int byte = -1;
        // A malformed sequence (-1) skips the search and fails; otherwise the lowest byte with
        // that code point wins.
        for (int b = 0; b < 256 && code >= 0; ++b) {
            if (table[static_cast<std::size_t>(b)] == code) {
                byte = b;
                break;
            }
        }
        if (byte < 0) {
            if (badAt != nullptr)
                *badAt = start;
            return std::nullopt;
        }
        ansi.push_back(static_cast<char>(byte));
    }
    return ansi;
}
