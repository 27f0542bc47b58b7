/*
 * Runs IsHexString, with 0 as its second argument, on each table entry as its own parameterized
 * case. Only non-empty runs of the digits 0-9 and the letters a-f in either case pass. Null,
 * empty, spaces, signs, a 0x prefix, a dot or a high byte all fail.
 */
#include "utility/HexString.h"

#include <gtest/gtest.h>

namespace {

struct HexCase {
    const char* text;
    bool expected;
};

// Gives gtest a readable name for a failing case and prints null for the null entry, so a null
// char pointer never reaches the stream.
void PrintTo(const HexCase& c, std::ostream* os)
{
    if (c.text == nullptr)
        *os << "null";
    else
        *os << '"' << c.text << '"';
}

class IsHexStringTable : public ::testing::TestWithParam<HexCase> {};

TEST_P(IsHexStringTable, Decides)
{
    EXPECT_EQ(IsHexString(GetParam().text, 0), GetParam().expected) << (GetParam().text ? GetParam().text : "(null)");
}

INSTANTIATE_TEST_SUITE_P(Cases, IsHexStringTable,
                         ::testing::Values(HexCase{"0", true}, HexCase{"0123456789", true}, HexCase{"abcdef", true},
                                           HexCase{"ABCDEF", true}, HexCase{"00000c0000a0", true},
                                           HexCase{"", false}, HexCase{nullptr, false}, HexCase{"g", false},
                                           HexCase{"12G4", false}, HexCase{" 12", false}, HexCase{"12 ", false},
                                           HexCase{"0x12", false}, HexCase{"-1", false}, HexCase{"+1", false},
                                           HexCase{"1.0", false}, HexCase{"\xC1", false}));

}  // namespace
