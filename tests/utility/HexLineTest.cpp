/*
 * Checks MakeHex and MakePrt, which write the hex and the printable form of bytes into a caller's
 * buffer and return how many characters they wrote. Each test prefills the buffer with '#' so a
 * '#' just after the count proves nothing was written beyond it. MakePrt is tried in ASCII and on
 * several EBCDIC pages, and over all 256 bytes it must give one printable character per byte,
 * matching PrintableChar.
 */
#include "utility/HexLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/CodePage.h"

namespace {

// Ten sample bytes; each case converts the first count of them.
const std::uint8_t kBytes[] = {0x00, 0x01, 0x2A, 0x7F, 0x80, 0xC1, 0xF0, 0xFF, 0x10, 0x20};

struct HexCase {
    std::size_t count;
    std::size_t group;
    const char* expected;
};

void PrintTo(const HexCase& c, std::ostream* os) { *os << c.count << " bytes in groups of " << c.group; }

class MakeHexTable : public ::testing::TestWithParam<HexCase> {};

TEST_P(MakeHexTable, WritesPairsInGroups)
{
    const HexCase& c = GetParam();
    std::string out(64, '#');
    const std::size_t written = MakeHex(out.data(), kBytes, c.count, c.group);
    EXPECT_EQ(out.substr(0, written), c.expected);
    // Two hex digits per byte and one space between groups: 10 bytes in groups of 3 give 20 + 9 /
    // 3 = 23 characters, and a group of 0 acts as 1.
    EXPECT_EQ(written, c.count == 0 ? 0 : 2 * c.count + (c.count - 1) / (c.group == 0 ? 1 : c.group));
    EXPECT_EQ(out[written], '#');  // nothing beyond what it reports
}

INSTANTIATE_TEST_SUITE_P(Cases, MakeHexTable,
                         ::testing::Values(HexCase{0, 4, ""}, HexCase{1, 4, "00"}, HexCase{4, 4, "00012A7F"},
                                           HexCase{5, 4, "00012A7F 80"}, HexCase{8, 4, "00012A7F 80C1F0FF"},
                                           HexCase{10, 3, "00012A 7F80C1 F0FF10 20"},
                                           HexCase{3, 1, "00 01 2A"}, HexCase{3, 0, "00 01 2A"},
                                           HexCase{10, 8, "00012A7F80C1F0FF 1020"}));

struct PrtCase {
    std::uint8_t byte;
    bool ebcdic;
    int codePage;
    char expected;
};

void PrintTo(const PrtCase& c, std::ostream* os)
{
    *os << "byte " << static_cast<int>(c.byte) << (c.ebcdic ? " EBCDIC " + std::to_string(c.codePage) : " ASCII");
}

class MakePrtTable : public ::testing::TestWithParam<PrtCase> {};

TEST_P(MakePrtTable, OneCharacterPerByte)
{
    const PrtCase& c = GetParam();
    char out[2] = {'#', '#'};
    // One byte in must give exactly one character out.
    EXPECT_EQ(MakePrt(out, &c.byte, 1, c.ebcdic, c.codePage), 1u);
    EXPECT_EQ(out[0], c.expected) << "byte " << int(c.byte) << " cp " << c.codePage;
    EXPECT_EQ(out[1], '#');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakePrtTable,
    ::testing::Values(PrtCase{0x41, false, 0, 'A'}, PrtCase{0x20, false, 0, ' '}, PrtCase{0x00, false, 0, '.'},
                      PrtCase{0x0A, false, 0, '.'}, PrtCase{0x7F, false, 0, '.'},
                      PrtCase{0x80, false, 0, '.'},            // the euro sign is no Latin-1 character
                      PrtCase{0xAD, false, 0, '.'},            // soft hyphen: prints as nothing
                      PrtCase{0xE9, false, 0, '\xE9'},         // e acute stays itself
                      PrtCase{0xC1, true, kCodePage037, 'A'}, PrtCase{0x40, true, kCodePage500, ' '},
                      PrtCase{0x4A, true, kCodePage037, '\xA2'},  // cent sign in 37
                      PrtCase{0x4A, true, kCodePage500, '['},
                      PrtCase{0xAD, true, kCodePage1047, '['}, PrtCase{0xBA, true, kCodePage037, '['},
                      PrtCase{0xBA, true, kCodePage500, '\xAC'},
                      PrtCase{0x9F, true, kCodePage1047, '\xA4'},  // currency sign
                      PrtCase{0x9F, true, kCodePage20924, '.'},    // the euro sign in 924
                      PrtCase{0x15, true, kCodePage1047, '.'}, PrtCase{0xC1, false, 0, '\xC1'}));

TEST(MakePrt, EveryByteGivesExactlyOnePrintableCharacter)
{
    std::vector<std::uint8_t> all(256);
    for (int b = 0; b < 256; ++b)
        all[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
    // ASCII (page 0) and four EBCDIC pages.
    for (const auto& [ebcdic, cp] : {std::pair{false, 0}, std::pair{true, 37}, std::pair{true, 500},
                                     std::pair{true, 1047}, std::pair{true, 20924}}) {
        std::string out(257, '#');
        EXPECT_EQ(MakePrt(out.data(), all.data(), all.size(), ebcdic, cp), 256u);
        EXPECT_EQ(out[256], '#');
        for (int b = 0; b < 256; ++b) {
            const auto ch = static_cast<unsigned char>(out[static_cast<std::size_t>(b)]);
            // Printable means 0x20 to 0x7E, or 0xA0 and above except 0xAD.
            EXPECT_TRUE((ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch != 0xAD)) << "cp " << cp << " byte " << b;
            // MakePrt must agree with PrintableChar for every byte.
            EXPECT_EQ(out[static_cast<std::size_t>(b)], PrintableChar(static_cast<std::uint8_t>(b), ebcdic, cp));
        }
    }
}

}  // namespace
