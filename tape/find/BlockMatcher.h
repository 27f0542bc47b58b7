#pragma once
// The two matchers of Find, each answering one question about one block:
// where is the nearest occurrence from a position, in a direction.
//
// The byte matcher looks for the prepared pattern bytes as they are: the hex
// bytes of a hex search, or the find text (in the EBCDIC code page when the
// data is shown as EBCDIC). The text matcher reads the block as ANSI text
// (translated from EBCDIC when the data is shown as EBCDIC), optionally
// without regard to case and only as a whole word. Neither copies the block.

#include <cstdint>
#include <string>
#include <vector>

#include "utility/QuickMemSearch.h"

class CBlockMatcher {
public:
    virtual ~CBlockMatcher() = default;
    // Offset of the nearest occurrence in block from pos: searching down the
    // first that starts at or after pos, searching up the last that ends at
    // or before pos; -1 when there is none.
    [[nodiscard]] virtual std::int64_t Find(const std::uint8_t* block, std::uint64_t length, std::int64_t pos,
                                            bool down) const = 0;
    // Bytes an occurrence covers.
    [[nodiscard]] virtual std::uint64_t Length() const = 0;

protected:
    CBlockMatcher() = default;
    CBlockMatcher(const CBlockMatcher&) = default;
    CBlockMatcher& operator=(const CBlockMatcher&) = default;
};

// How the data is shown, which decides how text is translated.
struct CTextCodePages {
    bool ebcdic = false;  // the data view shows EBCDIC
    int ebcdicCodePage = 20924;
    int asciiCodePage = 0;
};

// The pattern bytes of a find text: for a hex search the value of each pair
// of hex digits (a leading "0x" in any case and surrounding blanks are
// dropped first; the digits must have been checked), otherwise the text's
// bytes, translated from the ASCII to the EBCDIC code page when the data is
// shown as EBCDIC.
[[nodiscard]] std::vector<std::uint8_t> PreparePatternBytes(const std::string& findText, bool hex,
                                                             const CTextCodePages& pages);

// The prepared pattern with its forward and backward skip tables.
class CBytePattern final : public CBlockMatcher {
public:
    void Set(std::vector<std::uint8_t> bytes);
    void Clear() { Set({}); }
    [[nodiscard]] bool Empty() const { return m_bytes.empty(); }
    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

    [[nodiscard]] std::int64_t Find(const std::uint8_t* block, std::uint64_t length, std::int64_t pos,
                                    bool down) const override;
    [[nodiscard]] std::uint64_t Length() const override { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_forward[kQuickSearchTableSize] = {};
    std::uint64_t m_backward[kQuickSearchTableSize] = {};
};

class CTextMatcher final : public CBlockMatcher {
public:
    // findText: ANSI bytes.
    CTextMatcher(const std::string& findText, bool matchCase, bool wholeWord, const CTextCodePages& pages);

    [[nodiscard]] std::int64_t Find(const std::uint8_t* block, std::uint64_t length, std::int64_t pos,
                                    bool down) const override;
    [[nodiscard]] std::uint64_t Length() const override { return m_needle.size(); }

private:
    [[nodiscard]] bool IsWholeWord(const std::uint8_t* block, std::uint64_t length, std::uint64_t at) const;

    std::vector<std::uint8_t> m_needle;   // in text terms (folded when case does not matter)
    std::uint8_t m_text[256] = {};        // block byte -> text character (translated, folded)
    bool m_word[256] = {};                // block byte -> belongs to a word
    bool m_bWholeWord;
    // Skip tables indexed by block byte.
    std::uint64_t m_forward[kQuickSearchTableSize] = {};
    std::uint64_t m_backward[kQuickSearchTableSize] = {};
};

// The byte matcher serves a hex search and a search that minds case and not
// words; the text matcher the rest.
[[nodiscard]] inline bool UsesByteMatcher(bool hex, bool matchCase, bool wholeWord)
{
    return hex || (matchCase && !wholeWord);
}
