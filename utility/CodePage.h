#pragma once
// Single-byte code pages: the ANSI page (Windows-1252, also under the number 0)
// and the EBCDIC pages 37, 500, 1047 and 924 (also under its system number
// 20924). Each is a constant 256-entry table of Unicode code points.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int kCodePageAnsi = 0;
inline constexpr int kCodePage1252 = 1252;
inline constexpr int kCodePage037 = 37;
inline constexpr int kCodePage500 = 500;
inline constexpr int kCodePage1047 = 1047;
inline constexpr int kCodePage924 = 924;
inline constexpr int kCodePage20924 = 20924;

// The EBCDIC pages offered wherever the user chooses one, in this order.
// 20924 is the system's number for 924, under which settings store it; it
// is taken wherever 924 is.
inline constexpr int kEbcdicCodePages[] = {kCodePage037, kCodePage500, kCodePage1047, kCodePage924};

// The byte a character with no counterpart in the target page becomes: the
// target page's question mark.
inline constexpr std::uint8_t kSubstituteAscii = 0x3F;
inline constexpr std::uint8_t kSubstituteEbcdic = 0x6F;

[[nodiscard]] bool IsSupportedCodePage(int codePage);
[[nodiscard]] bool IsEbcdicCodePage(int codePage);

// The Unicode code point of every byte of a supported page; an unsupported
// page gives the 1252 table.
[[nodiscard]] const std::array<char16_t, 256>& CodePageTable(int codePage);

// Converts count bytes from the source page to the destination page, one byte
// for one byte; src and dst may be the same buffer.
void TranslateString(std::uint8_t* dst, int dstCodePage, const std::uint8_t* src, int srcCodePage, std::size_t count);
