#pragma once
// Character classes of the ANSI code page (Windows-1252) that text searches
// need: lower case and the letters and digits that make up words.

#include <cstdint>

// The lower-case form of an ANSI character (A-Z, the accented capitals, and
// the capitals the page adds at 0x8A, 0x8C, 0x8E and 0x9F); other bytes stay.
[[nodiscard]] std::uint8_t AnsiToLower(std::uint8_t ch);

// A letter or a digit of the ANSI page (ASCII letters and digits, the
// accented letters, and the letters at 0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C,
// 0x9E, 0x9F, 0xAA, 0xB5 and 0xBA).
[[nodiscard]] bool IsAnsiAlnum(std::uint8_t ch);

// A character that belongs to a word in a whole-word search: "_" or a letter
// or digit of the ANSI page.
[[nodiscard]] inline bool IsAnsiWordChar(std::uint8_t ch)
{
    return ch == '_' || IsAnsiAlnum(ch);
}
