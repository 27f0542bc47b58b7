#pragma once
// Generated block contents, public so tests can compute what a block holds.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tests/builder/TapeFormat.h"
#include "tests/builder/TapePlan.h"

namespace tapebuild {

// The logical contents of a block with the given index (0-based over all
// blocks of the image, labels included).
[[nodiscard]] std::vector<std::uint8_t> BlockData(const BlockPlan& block, std::uint64_t blockIndex, Charset charset);
// The same into a reusable buffer (no allocation once it is big enough).
void FillBlockData(const BlockPlan& block, std::uint64_t blockIndex, Charset charset, std::vector<std::uint8_t>& out);

// Fill::Text: 80-byte records "BLOCK 000001 RECORD 0001 ..." padded with
// blanks, the last record cut to the block size.
[[nodiscard]] std::vector<std::uint8_t> TextRecords(std::size_t size, std::uint64_t blockIndex, Charset charset);

// ASCII text to code page 037 EBCDIC (or left as it is for Charset::Ascii).
// Characters without a counterpart become the EBCDIC substitute 0x3F.
[[nodiscard]] std::vector<std::uint8_t> EncodeText(std::string_view text, Charset charset);
[[nodiscard]] std::uint8_t AsciiToCp037(unsigned char c);

}  // namespace tapebuild
