#pragma once
// Bytes through a 256-byte table: the inner loop of turning records into
// text. Each form writes out[i] = table[data[i]] for i below count, nothing
// else, and gives a byte whose high bit is set exactly when one of the bytes
// it wrote has it set: a caller learns in the same pass whether any byte
// needs more than the table.

#include <cstddef>
#include <cstdint>

using ByteTranslateFn = std::uint8_t (*)(const std::uint8_t* table, const std::uint8_t* data, std::size_t count,
                                         std::uint8_t* out);

// The fastest form this processor runs.
[[nodiscard]] ByteTranslateFn ChosenByteTranslate();

// Eight bytes at a time; runs anywhere.
std::uint8_t TranslateBytesPortable(const std::uint8_t* table, const std::uint8_t* data, std::size_t count,
                                    std::uint8_t* out);
// 64 bytes at a time with AVX-512 byte permutes; null where the processor
// lacks them.
[[nodiscard]] ByteTranslateFn WideByteTranslate();
