/*
 * Turns Windows-1252 text into UTF-8 by looking each byte up in the 1252 code page table and
 * encoding the code point found with AppendUtf8.
 */
#include "utility/AnsiToUtf8.h"

#include "utility/CodePage.h"

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // Two-byte form, e.g. 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string AnsiToUtf8(std::string_view ansi)
{
    const std::array<char16_t, 256>& table = CodePageTable(kCodePage1252);
    std::string out;
    // Only a lower bound: a byte mapped above 0x7F grows to two or three bytes.
    out.reserve(ansi.size());
    for (const char c : ansi)
        AppendUtf8(out, table[static_cast<unsigned char>(c)]);
    return out;
}
