#pragma once
// The two halves of a hex dump line: the bytes as hex digit pairs in groups,
// and the bytes as characters, exactly one character per byte so that the
// text column lines up under any fixed-pitch font.

#include <cstddef>
#include <cstdint>

// Writes count bytes as upper-case hex digit pairs, with one blank between
// groups of group bytes (none after the last); gives the characters written:
// 2 * count + (count - 1) / group. group 0 counts as 1. Nothing is terminated.
std::size_t MakeHex(char* dst, const std::uint8_t* src, std::size_t count, std::size_t group);

// Writes count bytes as count Latin-1 characters: each byte is read in the
// ANSI page, or with ebcdic in ebcdicCodePage (37, 500, 1047, 924 or 20924),
// and a character that is not printable Latin-1 (controls, the soft hyphen,
// a character beyond Latin-1 such as the euro sign) becomes '.'. Gives count.
std::size_t MakePrt(char* dst, const std::uint8_t* src, std::size_t count, bool ebcdic, int ebcdicCodePage);

// The character MakePrt writes for byte.
[[nodiscard]] char PrintableChar(std::uint8_t byte, bool ebcdic, int ebcdicCodePage);
