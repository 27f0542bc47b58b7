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

// The pages a user can choose for text, in the order they are offered, each
// with the words that say what it is: "37 (EBCDIC, US)". 20924 is the
// system's number for 924, under which settings store it; it is taken
// wherever 924 is.
struct CCodePageName {
    int page;
    const char* description;
};
inline constexpr CCodePageName kTextCodePages[] = {
    {kCodePage1252, "ASCII, Windows"},    {kCodePage037, "EBCDIC, US"},
    {kCodePage500, "EBCDIC, International"}, {kCodePage1047, "EBCDIC, Open Systems"},
    {kCodePage924, "EBCDIC, Latin-9"},
};

// The EBCDIC pages among them, in the same order: every option, validator
// and usage line that takes an EBCDIC page reads this list.
inline constexpr auto kEbcdicCodePages = [] {
    std::array<int, std::size(kTextCodePages) - 1> pages{};
    for (std::size_t i = 1; i < std::size(kTextCodePages); ++i)
        pages[i - 1] = kTextCodePages[i].page;
    return pages;
}();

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
