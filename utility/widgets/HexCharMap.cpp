/*
 * Builds a 256-entry table from a code page, replacing each byte whose character is not printable
 * with a dot.
 */
#include "utility/widgets/HexCharMap.h"

#include "utility/CodePage.h"

namespace {

bool IsPrintable(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD)  // controls, NBSP, soft hyphen
        return false;
    return c != 0xFFFD;
}

}  // namespace

// An unsupported page is stored as 0, so CodePage() reports 0 rather than the page asked for.
CHexCharMap::CHexCharMap(int codePage) : m_codePage(IsSupportedCodePage(codePage) ? codePage : 0)
{
    const auto& table = CodePageTable(m_codePage);
    for (int b = 0; b < 256; ++b)
        m_chars[b] = IsPrintable(table[b]) ? table[b] : kUnprintable;
}
