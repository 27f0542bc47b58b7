/*
 * Generates the deterministic logical contents of test blocks from a plan, the block's index and a
 * charset. FillBlockData is the central step: it copies explicit bytes, or resizes the buffer and
 * fills it with text records, an index-shifted byte pattern, pseudo-random bytes seeded by the
 * index, or zeros. BlockData and TextRecords wrap it with fresh vectors. Text is built in ASCII
 * and converted byte by byte to code page 037 unless the charset is Ascii, so tests can recompute
 * what any block holds.
 */
#include "tests/builder/BlockContent.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace tapebuild {

namespace {

// Every character outside the printable range except NUL maps to this byte.
constexpr std::uint8_t kEbcdicSubstitute = 0x3F;

// Code page 037 for the printable ASCII range 0x20..0x7E.
constexpr std::array<std::uint8_t, 95> kCp037Printable = {
    0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,  // ' '../
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,                                      // 0..9
    0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F, 0x7C,                                                        // :..@
    0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,                                            // A..I
    0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9,                                            // J..R
    0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9,                                                  // S..Z
    0xBA, 0xE0, 0xBB, 0xB0, 0x6D, 0x79,                                                              // [..`
    0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,                                            // a..i
    0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,                                            // j..r
    0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,                                                  // s..z
    0xC0, 0x4F, 0xD0, 0xA1,                                                                          // {..~
};

constexpr std::size_t kRecordSize = 80;
constexpr char kFiller[] = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789";

// Each record is "BLOCK nnnnnn RECORD nnnn " (25 characters) followed by the 54-character filler:
// 79 characters, so snprintf's NUL at index 79 is replaced with a blank, filling all 80. The
// modulo operations keep both numbers at their fixed width, so the length never changes. Records
// are numbered from 1.
void FillText(std::size_t size, std::uint64_t blockIndex, Charset charset, std::uint8_t* out)
{
    char record[kRecordSize + 1];
    for (std::size_t at = 0, n = 1; at < size; at += kRecordSize, ++n) {
        std::memset(record, ' ', kRecordSize);
        // The buffer holds 81 bytes, so a longer result would be truncated to exactly 80
        // characters followed by the NUL, and the test below would leave it in place.
        const int len = std::snprintf(record, sizeof record, "BLOCK %06llu RECORD %04zu %s",
                                      static_cast<unsigned long long>(blockIndex % 1000000), n % 10000, kFiller);
        if (len >= 0 && static_cast<std::size_t>(len) < kRecordSize)
            record[len] = ' ';
        // Only the last record can be short. For example, with size 200 the records start at 0, 80
        // and 160, and the third copies only 40 bytes.
        const std::size_t take = std::min(kRecordSize, size - at);
        for (std::size_t i = 0; i < take; ++i) {
            const auto c = static_cast<unsigned char>(record[i]);
            out[at + i] = charset == Charset::Ascii ? c : AsciiToCp037(c);
        }
    }
}

void FillRandom(std::size_t size, std::uint64_t blockIndex, std::uint8_t* out)
{
    // The +1 keeps block 0 from seeding a zero state, which the shift-xor steps below would never
    // leave. Each block index gives its own repeatable stream.
    std::uint64_t state = (blockIndex + 1) * 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < size; ++i) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        // Only the top 8 bits of the multiplied state become the output byte.
        out[i] = static_cast<std::uint8_t>((state * 0x2545F4914F6CDD1Dull) >> 56);
    }
}

}  // namespace

// Printable ASCII 0x20..0x7E is looked up at index c - 0x20, NUL stays 0, and everything else,
// including bytes from 0x7F up, becomes the substitute.
std::uint8_t AsciiToCp037(unsigned char c)
{
    if (c >= 0x20 && c <= 0x7E)
        return kCp037Printable[c - 0x20];
    if (c == 0)
        return 0;
    return kEbcdicSubstitute;
}

std::vector<std::uint8_t> EncodeText(std::string_view text, Charset charset)
{
    std::vector<std::uint8_t> out(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out[i] = charset == Charset::Ascii ? c : AsciiToCp037(c);
    }
    return out;
}

std::vector<std::uint8_t> TextRecords(std::size_t size, std::uint64_t blockIndex, Charset charset)
{
    std::vector<std::uint8_t> out(size);
    FillText(size, blockIndex, charset, out.data());
    return out;
}

void FillBlockData(const BlockPlan& block, std::uint64_t blockIndex, Charset charset, std::vector<std::uint8_t>& out)
{
    // Explicit bytes are used as given, and block.size is not consulted.
    if (block.fill == Fill::Bytes) {
        out.assign(block.bytes.begin(), block.bytes.end());
        return;
    }
    out.resize(block.size);
    switch (block.fill) {
    case Fill::Text: FillText(block.size, blockIndex, charset, out.data()); break;
    // Byte i is (i + blockIndex) mod 256, so block 1 of any size starts 1, 2, 3 and wraps after
    // 255.
    case Fill::Pattern:
        for (std::size_t i = 0; i < block.size; ++i)
            out[i] = static_cast<std::uint8_t>(i + blockIndex);
        break;
    case Fill::Random: FillRandom(block.size, blockIndex, out.data()); break;
    case Fill::Zeros:
    case Fill::Hole:
    // Fill::Bytes already returned above. It is listed here with the zero fills so the switch
    // covers every Fill value.
    case Fill::Bytes: std::fill(out.begin(), out.end(), 0); break;
    }
}

std::vector<std::uint8_t> BlockData(const BlockPlan& block, std::uint64_t blockIndex, Charset charset)
{
    std::vector<std::uint8_t> out;
    FillBlockData(block, blockIndex, charset, out);
    return out;
}

}  // namespace tapebuild
