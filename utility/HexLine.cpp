/*
 * Renders bytes as the two columns of a hex dump. MakeHex writes digit pairs from kHexDigits with
 * a blank between groups; MakePrt and PrintableChar both read a byte-to-character map chosen by
 * MapFor, which builds one map per page on first use from the page's Unicode table, putting '.'
 * for anything not printable Latin-1.
 */
#include "utility/HexLine.h"

#include <array>

#include "utility/CodePage.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kUnprintable = '.';

[[nodiscard]] bool IsPrintableLatin1(char16_t ch)
{
    // Printable Latin-1 is 0x20-0x7E and 0xA0-0xFF less the soft hyphen 0xAD; any code point above
    // 0xFF fails, so the narrowing cast in MakeMap never truncates.
    return (ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF && ch != 0xAD);
}

// One byte-to-character map per page, made once.
using CharMap = std::array<char, 256>;

CharMap MakeMap(int codePage)
{
    CharMap map{};
    const auto& table = CodePageTable(codePage);
    for (int b = 0; b < 256; ++b)
        map[b] = IsPrintableLatin1(table[b]) ? static_cast<char>(table[b]) : kUnprintable;
    return map;
}

const CharMap& MapFor(bool ebcdic, int ebcdicCodePage)
{
    static const CharMap ansi = MakeMap(kCodePage1252);
    static const CharMap cp037 = MakeMap(kCodePage037);
    static const CharMap cp500 = MakeMap(kCodePage500);
    static const CharMap cp1047 = MakeMap(kCodePage1047);
    static const CharMap cp924 = MakeMap(kCodePage924);
    if (!ebcdic)
        return ansi;
    switch (ebcdicCodePage) {
    case kCodePage037: return cp037;
    case kCodePage500: return cp500;
    case kCodePage1047: return cp1047;
    // Any other page, 924 and 20924 included, gets the 924 map.
    default: return cp924;
    }
}

}  // namespace

std::size_t MakeHex(char* dst, const std::uint8_t* src, std::size_t count, std::size_t group)
{
    if (group == 0)
        group = 1;
    char* out = dst;
    for (std::size_t i = 0; i < count; ++i) {
        // With group 2 and count 5, blanks go before bytes 2 and 4: 10 digits + 2 blanks = 12
        // characters.
        if (i != 0 && i % group == 0)
            *out++ = ' ';
        *out++ = kHexDigits[src[i] >> 4];
        *out++ = kHexDigits[src[i] & 0x0F];
    }
    return static_cast<std::size_t>(out - dst);
}

std::size_t MakePrt(char* dst, const std::uint8_t* src, std::size_t count, bool ebcdic, int ebcdicCodePage)
{
    const CharMap& map = MapFor(ebcdic, ebcdicCodePage);
    for (std::size_t i = 0; i < count; ++i)
        dst[i] = map[src[i]];
    return count;
}

char PrintableChar(std::uint8_t byte, bool ebcdic, int ebcdicCodePage)
{
    return MapFor(ebcdic, ebcdicCodePage)[byte];
}
