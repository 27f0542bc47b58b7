#include "tape/extract/ByteTranslate.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

std::uint8_t TranslateBytesPortable(const std::uint8_t* table, const std::uint8_t* data, std::size_t count,
                                    std::uint8_t* out)
{
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t in = 0;
        std::memcpy(&in, data + i, 8);
        const auto at = [&](int k) { return static_cast<std::uint64_t>(table[(in >> (8 * k)) & 0xFF]) << (8 * k); };
        const std::uint64_t word = at(0) | at(1) | at(2) | at(3) | at(4) | at(5) | at(6) | at(7);
        std::memcpy(out + i, &word, 8);
        any |= word;
    }
    for (; i < count; ++i) {
        out[i] = table[data[i]];
        any |= out[i];
    }
    for (int shift = 8; shift < 64; shift += 8)
        any |= any >> shift;
    return static_cast<std::uint8_t>(any);
}

namespace {

#if defined(__x86_64__)
// With byte permutes over two 128-byte halves of the table, 64 bytes take a
// handful of instructions: the translation costs little beside the copies
// into and out of the kernel. Gives only the high bit of the OR, which is
// all the text lines ask of it.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::uint8_t TranslateVbmi(const std::uint8_t* table,
                                                                                  const std::uint8_t* data,
                                                                                  std::size_t count, std::uint8_t* out)
{
    const __m512i t0 = _mm512_loadu_si512(table);
    const __m512i t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128);
    const __m512i t3 = _mm512_loadu_si512(table + 192);
    __mmask64 high = 0;
    for (std::size_t i = 0; i < count; i += 64) {
        const std::size_t left = count - i;
        const __mmask64 take = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
        const __m512i in = _mm512_maskz_loadu_epi8(take, data + i);
        const __m512i low = _mm512_permutex2var_epi8(t0, in, t1);
        const __m512i upper = _mm512_permutex2var_epi8(t2, in, t3);
        const __m512i result = _mm512_mask_blend_epi8(_mm512_movepi8_mask(in), low, upper);
        _mm512_mask_storeu_epi8(out + i, take, result);
        high |= _mm512_movepi8_mask(result) & take;
    }
    return high != 0 ? 0x80 : 0;
}
#endif

}  // namespace

ByteTranslateFn WideByteTranslate()
{
#if defined(__x86_64__)
    // Callers may ask during static initialisation, before the processor's
    // features would otherwise be known.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw"))
        return TranslateVbmi;
#endif
    return nullptr;
}

ByteTranslateFn ChosenByteTranslate()
{
    const ByteTranslateFn wide = WideByteTranslate();
    return wide != nullptr ? wide : TranslateBytesPortable;
}
