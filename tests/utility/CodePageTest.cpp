/*
 * Checks the code-page tables and TranslateString against glibc's iconv and against fixed
 * examples. CodePageTable(page) gives a table indexed by byte that holds each byte's UTF-16
 * character. The tests compare each entry with what iconv gives for the named charset, check that
 * aliases (0 and 1252, 924 and 20924) return the very same table object, and send all 256 bytes
 * from each EBCDIC page to 1252 and back. Table-driven cases check byte-for-byte translation,
 * substitution with the target page's question mark, and translation in place.
 */
#include "utility/CodePage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One byte through glibc's own converter; nothing when it has no character.
std::optional<char32_t> IconvCodePoint(const char* charset, std::uint8_t byte)
{
    // UTF-32LE output makes one defined character exactly four bytes; an unknown charset makes
    // iconv_open return (iconv_t)-1.
    iconv_t cd = ::iconv_open("UTF-32LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    const std::size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    // An iconv error means the byte has no character in that charset, and anything other than one
    // 4-byte code point is refused as well.
    if (rc == static_cast<std::size_t>(-1) || sizeof out - outLeft != 4)
        return std::nullopt;
    // Assembles the little-endian code point: output bytes AC 20 00 00 give 0x20AC.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

struct IconvPage {
    int codePage;
    const char* charset;
};

// Lets gtest show the parameter in failure messages, for example "37 as IBM037".
void PrintTo(const IconvPage& c, std::ostream* os) { *os << c.codePage << " as " << c.charset; }

class CodePageAgainstIconv : public ::testing::TestWithParam<IconvPage> {};

TEST_P(CodePageAgainstIconv, EveryByteHasIconvsCharacter)
{
    const auto& table = CodePageTable(GetParam().codePage);
    for (int b = 0; b < 256; ++b) {
        const auto expected = IconvCodePoint(GetParam().charset, static_cast<std::uint8_t>(b));
        // ASSERT stops at the first byte iconv cannot map, since each of these EBCDIC pages must
        // define all 256.
        ASSERT_TRUE(expected.has_value()) << GetParam().charset << " byte " << b;
        EXPECT_EQ(static_cast<char32_t>(table[b]), *expected) << GetParam().charset << " byte " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Ebcdic, CodePageAgainstIconv,
                         ::testing::Values(IconvPage{37, "IBM037"}, IconvPage{500, "IBM500"},
                                           IconvPage{1047, "IBM1047"}));

TEST(CodePage, AnsiIsWindows1252WithUndefinedBytesAsC1Controls)
{
    const auto& table = CodePageTable(kCodePageAnsi);
    // Same address: the ANSI constant resolves to the 1252 table itself, not to a copy.
    EXPECT_EQ(&table, &CodePageTable(kCodePage1252));
    // The five bytes iconv leaves undefined in 1252; the table maps each one to the code point of
    // equal value, its C1 control.
    const std::vector<int> undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int b = 0; b < 256; ++b) {
        const auto expected = IconvCodePoint("WINDOWS-1252", static_cast<std::uint8_t>(b));
        const bool isUndefined = std::find(undefined.begin(), undefined.end(), b) != undefined.end();
        if (isUndefined) {
            EXPECT_FALSE(expected.has_value()) << b;
            EXPECT_EQ(table[b], static_cast<char16_t>(b)) << b;
        } else {
            ASSERT_TRUE(expected.has_value()) << b;
            EXPECT_EQ(static_cast<char32_t>(table[b]), *expected) << b;
        }
    }
}

TEST(CodePage, Page924Is1047WithTheLatin9Replacements)
{
    const std::vector<std::pair<char16_t, char16_t>> latin9 = {
        {0x00A4, 0x20AC}, {0x00A6, 0x0160}, {0x00A8, 0x0161}, {0x00B4, 0x017D},
        {0x00B8, 0x017E}, {0x00BC, 0x0152}, {0x00BD, 0x0153}, {0x00BE, 0x0178}};
    const auto& t1047 = CodePageTable(kCodePage1047);
    const auto& t924 = CodePageTable(kCodePage924);
    EXPECT_EQ(&t924, &CodePageTable(kCodePage20924));
    // Exactly 8 replacements means each Latin-9 source character occurs once in 1047, and every
    // other byte of 924 equals 1047.
    int replaced = 0;
    for (int b = 0; b < 256; ++b) {
        char16_t expected = t1047[b];
        // The break allows at most one replacement per byte.
        for (const auto& [from, to] : latin9) {
            if (expected == from) {
                expected = to;
                ++replaced;
                break;
            }
        }
        EXPECT_EQ(t924[b], expected) << b;
    }
    EXPECT_EQ(replaced, 8);
    // The euro sign sits where 1047 has the currency sign.
    EXPECT_EQ(t924[0x9F], 0x20AC);
}

TEST(CodePage, KnowsWhichPagesItSupports)
{
    for (int cp : {0, 1252, 37, 500, 1047, 924, 20924})
        EXPECT_TRUE(IsSupportedCodePage(cp)) << cp;
    for (int cp : {-1, 1, 850, 437, 65001, 1250})
        EXPECT_FALSE(IsSupportedCodePage(cp)) << cp;
    for (int cp : {37, 500, 1047, 924, 20924})
        EXPECT_TRUE(IsEbcdicCodePage(cp)) << cp;
    for (int cp : {0, 1252, 850})
        EXPECT_FALSE(IsEbcdicCodePage(cp)) << cp;
}

class EbcdicRoundTrip : public ::testing::TestWithParam<int> {};

// Every byte whose character 1252 also has comes back unchanged through 1252;
// the others become 1252's question mark.
TEST_P(EbcdicRoundTrip, ThroughAnsiAndBack)
{
    const int page = GetParam();
    const auto& ebcdic = CodePageTable(page);
    const auto& ansi = CodePageTable(kCodePage1252);
    // The identity input 0..255 lets index b trace byte b through both translations.
    std::uint8_t bytes[256];
    for (int b = 0; b < 256; ++b)
        bytes[b] = static_cast<std::uint8_t>(b);
    std::uint8_t inAnsi[256];
    std::uint8_t back[256];
    // Arguments are destination buffer, destination page, source buffer, source page and count.
    TranslateString(inAnsi, kCodePageAnsi, bytes, page, 256);
    TranslateString(back, page, inAnsi, kCodePageAnsi, 256);
    int kept = 0;
    for (int b = 0; b < 256; ++b) {
        // A linear search of the 1252 table decides whether this EBCDIC character can survive the
        // trip.
        const bool inAnsiPage = std::find(ansi.begin(), ansi.end(), ebcdic[b]) != ansi.end();
        if (inAnsiPage) {
            // The ANSI byte must decode to the same character, and translating it back must
            // restore b.
            EXPECT_EQ(ansi[inAnsi[b]], ebcdic[b]) << page << " byte " << b;
            EXPECT_EQ(back[b], b) << page << " byte " << b;
            ++kept;
        } else {
            // A character missing from 1252 becomes kSubstituteAscii; the return leg is not
            // checked for these bytes.
            EXPECT_EQ(inAnsi[b], kSubstituteAscii) << page << " byte " << b;
        }
    }
    // 1252 lacks most C1 controls, so not all 256 bytes can make the trip.
    EXPECT_GT(kept, 200) << page;
    EXPECT_LT(kept, 256) << page;
}

INSTANTIATE_TEST_SUITE_P(AllPages, EbcdicRoundTrip, ::testing::Values(37, 500, 1047, 924));

struct TranslateCase {
    int srcPage;
    int dstPage;
    std::string src;
    std::string expected;
};

void PrintTo(const TranslateCase& c, std::ostream* os)
{
    *os << c.srcPage << " -> " << c.dstPage << " " << ::testing::PrintToString(c.src);
}

class TranslateTable : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(TranslateTable, ConvertsByteForByte)
{
    const auto& c = GetParam();
    // dst has the source's length, since translation writes exactly that count of bytes; the empty
    // case passes a count of 0.
    std::string dst(c.src.size(), '\0');
    TranslateString(reinterpret_cast<std::uint8_t*>(dst.data()), c.dstPage,
                    reinterpret_cast<const std::uint8_t*>(c.src.data()), c.srcPage, c.src.size());
    EXPECT_EQ(dst, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateTable,
    ::testing::Values(
        // "HDR1" in EBCDIC.
        TranslateCase{37, 0, "\xC8\xC4\xD9\xF1", "HDR1"},
        TranslateCase{0, 37, "VOL1", "\xE5\xD6\xD3\xF1"},
        // Brackets sit at different places in 37 and 1047.
        TranslateCase{37, 1047, "\xBA\xBB", "\xAD\xBD"},
        TranslateCase{1047, 0, "\xAD\xBD", "[]"},
        // The euro sign: only 924 and 1252 have it; 1047 gets its question mark.
        TranslateCase{20924, 0, "\x9F", "\x80"},
        TranslateCase{0, 924, "\x80", "\x9F"},
        TranslateCase{0, 1047, "\x80", "\x6F"},
        // A C1 control of EBCDIC has no place in 1252.
        TranslateCase{37, 0, "\x20\xC1", "?A"},
        // A byte 1252 leaves undefined passes to its C1 control and back.
        TranslateCase{0, 500, "\x81", "\x21"},
        TranslateCase{500, 0, "\x21", "\x81"},
        TranslateCase{0, 0, "", ""}));

TEST(CodePage, TranslatesInPlaceAndWritesExactlyCountBytes)
{
    std::uint8_t buffer[] = {0xC1, 0xC2, 0xC3, 0x40, 0x55};
    // Source and destination are the same buffer; a count of 4 must leave the fifth byte, 0x55,
    // untouched.
    TranslateString(buffer, kCodePageAnsi, buffer, kCodePage500, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), std::string("ABC \x55"));
}

}  // namespace
