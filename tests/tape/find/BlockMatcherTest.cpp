// The byte and the text matcher on single blocks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tape/find/BlockMatcher.h"
#include "utility/CodePage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the bytes of s as they are, without any translation.
Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Translates the text in place between the ANSI page and an EBCDIC page, 037 unless another is
// given. Each character stays one byte, so offsets match the text.
Bytes Ebcdic(const std::string& s, int codePage = kCodePage037)
{
    Bytes b = Of(s);
    TranslateString(b.data(), codePage, b.data(), kCodePageAnsi, b.size());
    return b;
}

// kAscii leaves block bytes as they are. kEbcdic037 makes the matchers read blocks as EBCDIC page
// 037 against ANSI text.
const CTextCodePages kAscii{};
const CTextCodePages kEbcdic037{true, kCodePage037, kCodePageAnsi};

// Builds a new matcher for each call and returns the offset where the match starts, or -1 when
// there is none.
std::int64_t FindText(const std::string& needle, const Bytes& block, std::int64_t pos, bool down, bool matchCase,
                      bool word, const CTextCodePages& pages = kAscii)
{
    const CTextMatcher matcher(needle, matchCase, word, pages);
    return matcher.Find(block.data(), block.size(), pos, down);
}

std::int64_t FindBytes(const Bytes& pattern, const Bytes& block, std::int64_t pos, bool down)
{
    CBytePattern p;
    p.Set(pattern);
    return p.Find(block.data(), block.size(), pos, down);
}

TEST(PatternBytes, HexDigitsInPairsAfterAnOptionalPrefixAndBlanks)
{
    // The "0x" prefix is matched in either case and surrounding blanks are skipped. Hex digits are
    // never translated, even in EBCDIC mode.
    EXPECT_EQ(PreparePatternBytes("c1c2", true, kAscii), (Bytes{0xC1, 0xC2}));
    EXPECT_EQ(PreparePatternBytes("0Xc1C2", true, kAscii), (Bytes{0xC1, 0xC2}));
    EXPECT_EQ(PreparePatternBytes("  00ff ", true, kEbcdic037), (Bytes{0x00, 0xFF}));  // never translated
}

TEST(PatternBytes, TextInEbcdicModeIsTranslatedToTheEbcdicPage)
{
    EXPECT_EQ(PreparePatternBytes("AB1", false, kAscii), Of("AB1"));
    // In page 037, "A", "B" and "1" become 0xC1, 0xC2 and 0xF1.
    EXPECT_EQ(PreparePatternBytes("AB1", false, kEbcdic037), (Bytes{0xC1, 0xC2, 0xF1}));
    // The pages differ in where they put the brackets.
    EXPECT_EQ(PreparePatternBytes("[", false, {true, kCodePage037, 0}), (Bytes{0xBA}));
    EXPECT_EQ(PreparePatternBytes("[", false, {true, kCodePage1047, 0}), (Bytes{0xAD}));
}

// One row per search: pos is where the search starts, down gives the direction, and expected is
// the match's start offset, or -1 for none.
struct TextCase {
    const char* name;
    const char* needle;
    const char* block;
    std::int64_t pos;
    bool down;
    bool matchCase;
    bool word;
    std::int64_t expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextMatcherTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextMatcherTable, Finds)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(FindText(c.needle, Of(c.block), c.pos, c.down, c.matchCase, c.word), c.expected) << c.name;
}

// The rows show that searching up accepts only a match whose last byte is at or before pos. In
// "abcabc", from 4 the match at 3 (ending at 5) is skipped and 0 is found; from 5 it is accepted.
// Digits, underscores and accented letters count as part of a word, and punctuation does not. In
// the last two-word row, "abx" at 7 and "xab" at 4 are rejected before "ab" at 0 is found.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextMatcherTable,
    ::testing::Values(
        TextCase{"case folded", "abc", "xxABCxx", 0, true, false, false, 2},
        TextCase{"case kept", "abc", "xxABCxxabc", 0, true, true, false, 7},
        TextCase{"accented capitals fold", "\xE9t\xE9", "L'\xC9T\xC9", 0, true, false, false, 2},
        TextCase{"whole word inside a longer word", "ABC", "ABCD ABC", 0, true, true, true, 5},
        TextCase{"whole word after underscore", "ABC", "_ABC ABC", 0, true, true, true, 5},
        TextCase{"whole word before underscore", "ABC", "ABC_ x", 0, true, true, true, -1},
        TextCase{"whole word at block start", "ABC", "ABC", 0, true, true, true, 0},
        TextCase{"whole word at block end", "ABC", "xx ABC", 0, true, true, true, 3},
        TextCase{"whole word after digit", "ABC", "1ABC", 0, true, true, true, -1},
        TextCase{"whole word after accented letter", "ABC", "\xC0" "ABC", 0, true, true, true, -1},
        TextCase{"whole word next to punctuation", "ABC", "(ABC)", 0, true, true, true, 1},
        TextCase{"down from the end", "a", "aaa", 3, true, false, false, -1},
        TextCase{"down overlapping", "aa", "aaaa", 1, true, false, false, 1},
        TextCase{"up ends at or before the position", "abc", "abcabc", 4, false, false, false, 0},
        TextCase{"up ends exactly at the position", "abc", "abcabc", 5, false, false, false, 3},
        TextCase{"up from a negative position", "a", "aaa", -1, false, false, false, -1},
        TextCase{"up from past the end is clamped", "a", "aaa", 99, false, false, false, 2},
        TextCase{"up whole word skips rejected ones", "ab", "ab xab abx", 9, false, true, true, 0},
        TextCase{"up whole word at block end", "ab", "x ab", 3, false, true, true, 2}));

TEST(TextMatcher, ZeroBytesReadAsY)
{
    // The text of a block has no terminator: a zero byte stands as 0xFF.
    const Bytes block{'A', 0x00, 'B'};
    EXPECT_EQ(FindText("A\xFF" "B", block, 0, true, true, false), 0);
}

TEST(TextMatcher, ZeroBytesSeparateWords)
{
    const Bytes block{0x00, 'A', 'B', 'C', 0x00, 0x00};
    // The search also ignores case here, so "abc" finds "ABC" between the zeros.
    EXPECT_EQ(FindText("abc", block, 0, true, false, true), 1);
}

TEST(TextMatcher, EbcdicBlocksAreReadAsAnsiText)
{
    const Bytes block = Ebcdic("PAYROLL Master FILE");
    // The EBCDIC bytes are read through page 037 before matching, so folded, whole-word and exact
    // searches all find offset 8.
    EXPECT_EQ(FindText("master", block, 0, true, false, false, kEbcdic037), 8);
    EXPECT_EQ(FindText("MASTER", block, 0, true, false, true, kEbcdic037), 8);
    EXPECT_EQ(FindText("Master", block, 0, true, true, true, kEbcdic037), 8);
    // Read as ASCII the same bytes hold no such text.
    EXPECT_EQ(FindText("master", block, 0, true, false, false, kAscii), -1);
}

TEST(ByteMatcher, FindsTheEbcdicBytesOfTheText)
{
    const Bytes block = Ebcdic("xx PAYROLL");
    // The byte matcher compares the translated pattern exactly: lowercase letters have other
    // EBCDIC codes, and an untranslated ASCII pattern matches nothing.
    EXPECT_EQ(FindBytes(PreparePatternBytes("PAYROLL", false, kEbcdic037), block, 0, true), 3);
    EXPECT_EQ(FindBytes(PreparePatternBytes("payroll", false, kEbcdic037), block, 0, true), -1);
    EXPECT_EQ(FindBytes(PreparePatternBytes("PAYROLL", false, kAscii), block, 0, true), -1);
}

TEST(ByteMatcher, DirectionsAndOverlaps)
{
    // The zero at offset 3 breaks the run. Searching down from 2 skips C1 00 and finds 4, and
    // searching up from 4 rejects the match at 4, which ends at 5, and finds 1.
    const Bytes block{0xC1, 0xC1, 0xC1, 0x00, 0xC1, 0xC1};
    const Bytes pattern{0xC1, 0xC1};
    EXPECT_EQ(FindBytes(pattern, block, 0, true), 0);
    EXPECT_EQ(FindBytes(pattern, block, 1, true), 1);
    EXPECT_EQ(FindBytes(pattern, block, 2, true), 4);
    EXPECT_EQ(FindBytes(pattern, block, 6, true), -1);
    EXPECT_EQ(FindBytes(pattern, block, 6, false), 4);
    EXPECT_EQ(FindBytes(pattern, block, 4, false), 1);
    EXPECT_EQ(FindBytes(pattern, block, 1, false), 0);
    EXPECT_EQ(FindBytes(pattern, block, 0, false), -1);
    EXPECT_EQ(FindBytes(pattern, block, -1, false), -1);
}

TEST(Matchers, ByteMatcherOnlyForHexOrCaseSensitiveNonWordSearches)
{
    // True for a hex pattern whatever the other switches, and for a case-sensitive text search
    // that is not whole-word. Folded or whole-word text searches go to the text matcher.
    EXPECT_TRUE(UsesByteMatcher(true, false, false));
    EXPECT_TRUE(UsesByteMatcher(true, false, true));
    EXPECT_TRUE(UsesByteMatcher(false, true, false));
    EXPECT_FALSE(UsesByteMatcher(false, true, true));
    EXPECT_FALSE(UsesByteMatcher(false, false, false));
}

}  // namespace
