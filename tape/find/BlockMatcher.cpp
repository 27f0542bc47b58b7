/*
 * Implements both Find matchers over Quick Search skip tables. PreparePatternBytes turns the find
 * text into the bytes CBytePattern looks for, and Set builds its forward and backward tables once,
 * so each Find only scans. CTextMatcher maps every block byte through m_text to a translated,
 * possibly folded text character and composes the needle's tables with that map, so blocks are
 * searched in place. For whole-word searches each hit is checked against m_word, and a rejected
 * hit lets the scan go on past it.
 */
#include "tape/find/BlockMatcher.h"

#include <algorithm>
#include <cctype>

#include "tape/find/FindText.h"
#include "utility/AnsiCharClass.h"
#include "utility/CodePage.h"

namespace {

// Nothing here rejects a non-hex digit; the caller must have checked the digits.
[[nodiscard]] int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
}

}  // namespace

std::vector<std::uint8_t> PreparePatternBytes(const std::string& findText, bool hex, const CTextCodePages& pages)
{
    std::vector<std::uint8_t> bytes;
    if (hex) {
        const std::string digits = StripHexPrefix(findText);
        bytes.reserve(digits.size() / 2);
        // Digits are taken in pairs; an odd last digit is dropped, so "C1F" gives the single byte
        // 0xC1.
        for (std::size_t k = 0; k + 1 < digits.size(); k += 2)
            bytes.push_back(static_cast<std::uint8_t>(HexValue(digits[k]) * 16 + HexValue(digits[k + 1])));
        return bytes;
    }
    bytes.assign(findText.begin(), findText.end());
    if (pages.ebcdic)
        TranslateString(bytes.data(), pages.ebcdicCodePage, bytes.data(), pages.asciiCodePage, bytes.size());
    return bytes;
}

void CBytePattern::Set(std::vector<std::uint8_t> bytes)
{
    m_bytes = std::move(bytes);
    // The tables are rebuilt on every Set, including the empty pattern Clear sets.
    InitQuickForwardMemSearch(m_forward, m_bytes.data(), m_bytes.size());
    InitQuickBackwardMemSearch(m_backward, m_bytes.data(), m_bytes.size());
}

std::int64_t CBytePattern::Find(const std::uint8_t* block, std::uint64_t length, std::int64_t pos, bool down) const
{
    if (block == nullptr || length == 0 || m_bytes.empty())
        return -1;
    const std::uint8_t* found = nullptr;
    if (down) {
        // A start past the end finds nothing; a negative start is taken as 0.
        if (pos >= static_cast<std::int64_t>(length))
            return -1;
        found = QuickForwardMemSearch(block, length, m_bytes.data(), m_bytes.size(), block + std::max<std::int64_t>(pos, 0),
                                      m_forward);
    } else {
        if (pos < 0)
            return -1;
        // The search starts from at most the last byte: length 100 and pos 500 give end 99.
        const std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(pos), length - 1);
        found = QuickBackwardMemSearch(block, length, m_bytes.data(), m_bytes.size(), block + end, m_backward);
    }
    return found != nullptr ? found - block : -1;
}

CTextMatcher::CTextMatcher(const std::string& findText, bool matchCase, bool wholeWord, const CTextCodePages& pages)
    : m_bWholeWord(wholeWord)
{
    for (int b = 0; b < 256; ++b) {
        std::uint8_t ch = static_cast<std::uint8_t>(b);
        // Each block byte is first turned into the character the data view shows for it.
        if (pages.ebcdic)
            TranslateString(&ch, pages.asciiCodePage, &ch, pages.ebcdicCodePage, 1);
        // The text of a block carries no terminator: a zero byte reads as
        // 0xFF. It still separates words.
        m_word[b] = IsAnsiWordChar(ch);
        if (ch == 0)
            ch = 0xFF;
        m_text[b] = matchCase ? ch : AnsiToLower(ch);
    }
    // The needle is not translated: it is already in text terms, as the mapped block bytes are.
    m_needle.assign(findText.begin(), findText.end());
    if (!matchCase)
        for (std::uint8_t& ch : m_needle)
            ch = AnsiToLower(ch);
    // Tables for the needle alone, composed with m_text into tables indexed by block byte.
    std::uint64_t forward[kQuickSearchTableSize];
    std::uint64_t backward[kQuickSearchTableSize];
    InitQuickForwardMemSearch(forward, m_needle.data(), m_needle.size());
    InitQuickBackwardMemSearch(backward, m_needle.data(), m_needle.size());
    ComposeQuickSearchTable(m_forward, forward, m_text);
    ComposeQuickSearchTable(m_backward, backward, m_text);
}

bool CTextMatcher::IsWholeWord(const std::uint8_t* block, std::uint64_t length, std::uint64_t at) const
{
    // Outside the block counts as a blank.
    const bool wordBefore = at > 0 && m_word[block[at - 1]];
    const std::uint64_t after = at + m_needle.size();
    const bool wordAfter = after < length && m_word[block[after]];
    return !wordBefore && !wordAfter;
}

std::int64_t CTextMatcher::Find(const std::uint8_t* block, std::uint64_t length, std::int64_t pos, bool down) const
{
    const std::uint64_t n = m_needle.size();
    if (block == nullptr || length == 0 || n == 0)
        return -1;
    if (down) {
        if (pos >= static_cast<std::int64_t>(length))
            return -1;
        std::uint64_t from = static_cast<std::uint64_t>(std::max<std::int64_t>(pos, 0));
        for (;;) {
            const std::uint8_t* found =
                QuickForwardMappedMemSearch(block, length, m_needle.data(), n, block + from, m_forward, m_text);
            if (found == nullptr)
                return -1;
            const auto at = static_cast<std::uint64_t>(found - block);
            if (!m_bWholeWord || IsWholeWord(block, length, at))
                return static_cast<std::int64_t>(at);
            // Resuming one byte on still finds an occurrence that overlaps the rejected one.
            from = at + 1;
        }
    }
    if (pos < 0)
        return -1;
    // The last occurrence that ends at or before pos; a rejected one makes
    // way for those that end before it does.
    std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(pos), length - 1);
    for (;;) {
        const std::uint8_t* found =
            QuickBackwardMappedMemSearch(block, length, m_needle.data(), n, block + end, m_backward, m_text);
        if (found == nullptr)
            return -1;
        const auto at = static_cast<std::uint64_t>(found - block);
        if (!m_bWholeWord || IsWholeWord(block, length, at))
            return static_cast<std::int64_t>(at);
        // Only at 0 with a one-byte needle gives at + n < 2; nothing can end before it.
        if (at + n < 2)
            return -1;
        // The rejected occurrence ends at at + n - 1; ending the next search one byte earlier
        // forces a shorter end. Example: at 10, n 3 covers 10..12, and the next search ends at 11.
        end = at + n - 2;
    }
}
