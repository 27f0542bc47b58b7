/*
 * Writes text as a quoted JSON string that is valid UTF-8 whatever its bytes. For Local text,
 * Utf8Length recognises well-formed multi-byte sequences, which are copied as they stand; every
 * other byte is read through the Windows-1252 table. Each such code point then goes through
 * AppendEscaped, which escapes quotes, backslashes and controls and UTF-8 encodes the rest.
 */
#include "utility/JsonText.h"

#include <array>
#include <cstdint>

#include "utility/AnsiToUtf8.h"
#include "utility/CodePage.h"

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below least 0x80), values above U+10FFFF and
    // UTF-16 surrogates.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendEscaped(std::string& out, std::uint32_t code)
{
    static constexpr char kHex[] = "0123456789abcdef";
    switch (code) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    // The other controls, C1 included, as \u escapes: a terminal that shows
    // the output raw must not obey them.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
        out += "\\u00";
        out += kHex[code >> 4];
        out += kHex[code & 0xF];
        return;
    }
    AppendUtf8(out, code);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text, ETextBytes bytes)
{
    const std::array<char16_t, 256>& page = CodePageTable(kCodePage1252);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80 && bytes == ETextBytes::Local) {
            if (const std::size_t length = Utf8Length(text, i); length != 0) {
                const auto next = static_cast<unsigned char>(text[i + 1]);
                // C2 80 to C2 9F encode U+0080 to U+009F, which are escaped rather than copied;
                // reading text[i + 1] holds because length is at least 2.
                if (byte == 0xC2 && next < 0xA0)
                    AppendEscaped(out, next);  // a C1 control
                else
                    out.append(text.substr(i, length));
                i += length;
                continue;
            }
        }
        // ASCII bytes pass as themselves; in Ansi mode, or where no well-formed sequence starts, a
        // high byte is read in Windows-1252.
        AppendEscaped(out, byte < 0x80 ? byte : page[byte]);
        ++i;
    }
    out += '"';
}
