#pragma once
// The constant tables behind CodePageTable(): the Unicode code point of every
// byte of each page.

#include <array>

namespace codepage_tables {

extern const std::array<char16_t, 256> kTable1252;
extern const std::array<char16_t, 256> kTable037;
extern const std::array<char16_t, 256> kTable500;
extern const std::array<char16_t, 256> kTable1047;
extern const std::array<char16_t, 256> kTable924;

}  // namespace codepage_tables
