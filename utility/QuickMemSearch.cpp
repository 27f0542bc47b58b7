/*
 * Implements the searches declared in QuickMemSearch.h as two templates, Forward and Backward,
 * each taking a Map that is either the identity or a byte map. The Init functions fill a 256-entry
 * shift table from the pattern, and ComposeQuickSearchTable turns it into one indexed by raw
 * buffer bytes for the mapped searches. Each public search only picks the template and the map, so
 * both plain and mapped forms share one loop.
 */
#include "utility/QuickMemSearch.h"

#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The identity map, for the plain searches: the compiler drops the lookup.
struct Plain {
    std::uint8_t operator()(std::uint8_t b) const { return b; }
    [[nodiscard]] bool Equal(const std::uint8_t* text, const std::uint8_t* pattern, std::uint64_t n) const
    {
        return std::memcmp(text, pattern, n) == 0;
    }
};

struct Mapped {
    const std::uint8_t* map;
    // The pattern is already mapped, so only text bytes go through map; Equal compares
    // map[text[k]] with pattern[k].
    std::uint8_t operator()(std::uint8_t b) const { return map[b]; }
    [[nodiscard]] bool Equal(const std::uint8_t* text, const std::uint8_t* pattern, std::uint64_t n) const
    {
        for (std::uint64_t k = 0; k < n; ++k)
            if (map[text[k]] != pattern[k])
                return false;
        return true;
    }
};

template <typename Map>
const std::uint8_t* Forward(const std::uint8_t* buffer, std::uint64_t length, const std::uint8_t* pattern,
                            std::uint64_t m, const std::uint8_t* start, const std::uint64_t* table, Map map)
{
    // A pattern longer than the buffer or a start before it finds nothing; a start past the last
    // window start also finds nothing, because the loops below never run.
    if (buffer == nullptr || pattern == nullptr || m == 0 || m > length || start < buffer)
        return nullptr;
    std::uint64_t s = static_cast<std::uint64_t>(start - buffer);
    const std::uint64_t last = length - m;  // the last window start
    const std::uint8_t lastByte = pattern[m - 1];
#if defined(__SSE2__)
    if constexpr (std::is_same_v<Map, Plain>) {
        // Sixteen windows at a time: only those whose first and last bytes
        // both match are compared whole. On text full of the pattern's
        // letters this is several times faster than skipping.
        if (m >= 2) {
            const __m128i first = _mm_set1_epi8(static_cast<char>(pattern[0]));
            const __m128i final = _mm_set1_epi8(static_cast<char>(lastByte));
            // s + 15 <= last keeps all sixteen windows from s to s + 15 inside the buffer, so both
            // 16-byte loads, the second ending at byte s + 15 + m - 1 <= length - 1, stay in
            // bounds.
            for (; s + 15 <= last; s += 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + s));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + s + m - 1));
                auto mask = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
                while (mask != 0) {
                    const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
                    // The first and last bytes already matched, so only the m - 2 bytes between
                    // them are compared.
                    if (std::memcmp(buffer + s + bit + 1, pattern + 1, m - 2) == 0)
                        return buffer + s + bit;
                    // Clears the lowest set bit, moving to the next candidate window among the
                    // sixteen.
                    mask &= mask - 1;
                }
            }
        }
    }
#endif
    // Picks up where the sixteen-at-a-time loop stopped, or at start when it did not run.
    while (s <= last) {
        // The last byte is checked first, as a cheap filter, then the m - 1 bytes before it.
        if (map(buffer[s + m - 1]) == lastByte && map.Equal(buffer + s, pattern, m - 1))
            return buffer + s;
        // At the last window the byte past it would lie beyond the buffer, so the search ends
        // there instead of reading it.
        if (s == last)
            break;
        // Tables are indexed by the byte as the buffer holds it.
        s += table[buffer[s + m]];
    }
    return nullptr;
}

template <typename Map>
const std::uint8_t* Backward(const std::uint8_t* buffer, std::uint64_t length, const std::uint8_t* pattern,
                             std::uint64_t m, const std::uint8_t* start, const std::uint64_t* table, Map map)
{
    if (buffer == nullptr || pattern == nullptr || m == 0 || m > length || start < buffer)
        return nullptr;
    // A start at or past the end is clamped to the last byte; a window that cannot fit before end
    // finds nothing.
    std::uint64_t end = static_cast<std::uint64_t>(start - buffer);  // last byte the window may cover
    if (end >= length)
        end = length - 1;
    if (end + 1 < m)
        return nullptr;
    std::uint64_t s = end + 1 - m;  // window start
    const std::uint8_t firstByte = pattern[0];
    for (;;) {
        if (map(buffer[s]) == firstByte && map.Equal(buffer + s + 1, pattern + 1, m - 1))
            return buffer + s;
        if (s == 0)
            return nullptr;
        // The shift comes from the byte just before the window, which the next window must cover.
        const std::uint64_t shift = table[buffer[s - 1]];
        // A shift larger than s would move the window before the start of the buffer.
        if (shift > s)
            return nullptr;
        s -= shift;
    }
}

}  // namespace

void InitQuickForwardMemSearch(std::uint64_t* table, const std::uint8_t* pattern, std::uint64_t length)
{
    // A byte that is not in the pattern lets the window jump past it.
    for (int c = 0; c < kQuickSearchTableSize; ++c)
        table[c] = length + 1;
    // Later positions overwrite earlier ones, so each byte keeps its rightmost position; for
    // "abc": a 3, b 2, c 1, all others 4, and a 'b' past the window moves it 2 so the pattern's
    // 'b' sits on it.
    for (std::uint64_t k = 0; k < length; ++k)
        table[pattern[k]] = length - k;
}

void InitQuickBackwardMemSearch(std::uint64_t* table, const std::uint8_t* pattern, std::uint64_t length)
{
    for (int c = 0; c < kQuickSearchTableSize; ++c)
        table[c] = length + 1;
    // Running k downwards leaves each byte its leftmost position plus one; for "abc": a 1, b 2, c
    // 3, all others 4, and a 'c' before the window moves it back 3 so the pattern's 'c' sits on
    // it.
    for (std::uint64_t k = length; k > 0; --k)
        table[pattern[k - 1]] = k;
}

void ComposeQuickSearchTable(std::uint64_t* composed, const std::uint64_t* table, const std::uint8_t* map)
{
    // A raw byte gets the shift of the byte it maps to, so a skip needs no second lookup.
    for (int b = 0; b < kQuickSearchTableSize; ++b)
        composed[b] = table[map[b]];
}

const std::uint8_t* QuickForwardMemSearch(const std::uint8_t* buffer, std::uint64_t length,
                                          const std::uint8_t* pattern, std::uint64_t patternLength,
                                          const std::uint8_t* start, const std::uint64_t* table)
{
    return Forward(buffer, length, pattern, patternLength, start, table, Plain{});
}

const std::uint8_t* QuickBackwardMemSearch(const std::uint8_t* buffer, std::uint64_t length,
                                           const std::uint8_t* pattern, std::uint64_t patternLength,
                                           const std::uint8_t* start, const std::uint64_t* table)
{
    return Backward(buffer, length, pattern, patternLength, start, table, Plain{});
}

const std::uint8_t* QuickForwardMappedMemSearch(const std::uint8_t* buffer, std::uint64_t length,
                                                const std::uint8_t* pattern, std::uint64_t patternLength,
                                                const std::uint8_t* start, const std::uint64_t* table,
                                                const std::uint8_t* map)
{
    return Forward(buffer, length, pattern, patternLength, start, table, Mapped{map});
}

const std::uint8_t* QuickBackwardMappedMemSearch(const std::uint8_t* buffer, std::uint64_t length,
                                                 const std::uint8_t* pattern, std::uint64_t patternLength,
                                                 const std::uint8_t* start, const std::uint64_t* table,
                                                 const std::uint8_t* map)
{
    return Backward(buffer, length, pattern, patternLength, start, table, Mapped{map});
}
