#pragma once
// A check for text written to a terminal, shared by the program tests.

#include <string>

// True when text is well-formed UTF-8 that a terminal shows without obeying
// any of it: no control character but the line feed (and the tab, where the
// text separates its columns with tabs), in C0, DEL or C1.
inline bool IsInertOnATerminal(const std::string& text, bool tabsAllowed = false)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        if ((c < 0x20 && c != '\n' && !(tabsAllowed && c == '\t')) || (c >= 0x7F && c < 0xA0))
            return false;
        i += length;
    }
    return true;
}
