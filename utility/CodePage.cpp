#include "utility/CodePage.h"

#include <algorithm>

#include "utility/CodePageTables.h"

namespace {

// The distinct tables, in the order of the byte-to-byte maps below.
enum TableIndex { k1252, k037, k500, k1047, k924, kTableCount };

[[nodiscard]] int IndexOf(int codePage)
{
    switch (codePage) {
    case kCodePage037: return k037;
    case kCodePage500: return k500;
    case kCodePage1047: return k1047;
    case kCodePage924:
    case kCodePage20924: return k924;
    default: return k1252;
    }
}

[[nodiscard]] const std::array<char16_t, 256>& TableAt(int index)
{
    switch (index) {
    case k037: return codepage_tables::kTable037;
    case k500: return codepage_tables::kTable500;
    case k1047: return codepage_tables::kTable1047;
    case k924: return codepage_tables::kTable924;
    default: return codepage_tables::kTable1252;
    }
}

using ByteMap = std::array<std::uint8_t, 256>;

// Every source page to every destination page as one byte-to-byte map, built
// once, so that a translation costs one lookup per byte.
struct ByteMaps {
    ByteMap map[kTableCount][kTableCount];

    ByteMaps()
    {
        for (int to = 0; to < kTableCount; ++to) {
            // Reverse lookup of the destination page: code point -> byte,
            // sorted so that each source character is found by binary search.
            std::array<std::pair<char16_t, std::uint8_t>, 256> reverse;
            const auto& toTable = TableAt(to);
            for (int b = 0; b < 256; ++b)
                reverse[b] = {toTable[b], static_cast<std::uint8_t>(b)};
            std::stable_sort(reverse.begin(), reverse.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            const std::uint8_t substitute = to == k1252 ? kSubstituteAscii : kSubstituteEbcdic;

            for (int from = 0; from < kTableCount; ++from) {
                const auto& fromTable = TableAt(from);
                for (int b = 0; b < 256; ++b) {
                    const char16_t ch = fromTable[b];
                    auto it = std::lower_bound(reverse.begin(), reverse.end(), ch,
                                               [](const auto& entry, char16_t key) { return entry.first < key; });
                    map[from][to][b] = it != reverse.end() && it->first == ch ? it->second : substitute;
                }
            }
        }
    }
};

[[nodiscard]] const ByteMaps& Maps()
{
    static const ByteMaps maps;
    return maps;
}

}  // namespace

bool IsSupportedCodePage(int codePage)
{
    return codePage == kCodePageAnsi || codePage == kCodePage1252 || IsEbcdicCodePage(codePage);
}

bool IsEbcdicCodePage(int codePage)
{
    return codePage == kCodePage037 || codePage == kCodePage500 || codePage == kCodePage1047 ||
           codePage == kCodePage924 || codePage == kCodePage20924;
}

const std::array<char16_t, 256>& CodePageTable(int codePage) { return TableAt(IndexOf(codePage)); }

void TranslateString(std::uint8_t* dst, int dstCodePage, const std::uint8_t* src, int srcCodePage, std::size_t count)
{
    const ByteMap& map = Maps().map[IndexOf(srcCodePage)][IndexOf(dstCodePage)];
    // Element by element, so that src == dst is safe.
    for (std::size_t i = 0; i < count; ++i)
        dst[i] = map[src[i]];
}
