/*
 * Tests the quick byte-pattern searches, forward and backward from a start pointer. Each search
 * needs a table of kQuickSearchTableSize entries, filled by its own Init call for the same pattern
 * first. Forward and Backward wrap one init plus one search and turn the returned pointer into an
 * offset, or -1 when nothing is found. FirstFrom and LastEndingBy get the expected answers by
 * plain memcmp scanning. A seeded random test compares the two ways at every start. The mapped
 * variants read the buffer through a 256-entry byte map, using a table composed from a plain one.
 */
#include "utility/QuickMemSearch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The offsets the searches must give, found the slow way.
std::int64_t FirstFrom(const Bytes& text, const Bytes& pattern, std::int64_t start)
{
    // Tries each start from max(start, 0) up to the last offset where the whole pattern still
    // fits, so a start at or past the end finds nothing.
    for (std::int64_t s = std::max<std::int64_t>(start, 0); s + static_cast<std::int64_t>(pattern.size()) <= static_cast<std::int64_t>(text.size()); ++s)
        if (std::memcmp(text.data() + s, pattern.data(), pattern.size()) == 0)
            return s;
    return -1;
}

std::int64_t LastEndingBy(const Bytes& text, const Bytes& pattern, std::int64_t end)
{
    // Backward searches treat start as the last byte an occurrence may cover, so the latest
    // candidate begins at end - size + 1. End is first clamped to the last byte, so on "abcabc" a
    // start of 100 acts as 5 and finds 3.
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(text.size()) - 1);
    for (std::int64_t s = end - static_cast<std::int64_t>(pattern.size()) + 1; s >= 0; --s)
        if (std::memcmp(text.data() + s, pattern.data(), pattern.size()) == 0)
            return s;
    return -1;
}

std::int64_t Forward(const Bytes& text, const Bytes& pattern, std::int64_t start)
{
    // A fresh table is built on each call, since a table is filled for one pattern and one
    // direction.
    std::uint64_t table[kQuickSearchTableSize];
    InitQuickForwardMemSearch(table, pattern.data(), pattern.size());
    const std::uint8_t* found =
        QuickForwardMemSearch(text.data(), text.size(), pattern.data(), pattern.size(), text.data() + start, table);
    // A null result means no match; otherwise the pointer difference is the offset.
    return found != nullptr ? found - text.data() : -1;
}

std::int64_t Backward(const Bytes& text, const Bytes& pattern, std::int64_t start)
{
    std::uint64_t table[kQuickSearchTableSize];
    InitQuickBackwardMemSearch(table, pattern.data(), pattern.size());
    const std::uint8_t* found =
        QuickBackwardMemSearch(text.data(), text.size(), pattern.data(), pattern.size(), text.data() + start, table);
    return found != nullptr ? found - text.data() : -1;
}

struct SearchCase {
    const char* text;
    const char* pattern;
    std::int64_t start;
    std::int64_t forward;   // first occurrence at or after start
    std::int64_t backward;  // last occurrence ending at or before start
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.pattern << " in " << c.text << " from " << c.start; }

class QuickSearchTable : public ::testing::TestWithParam<SearchCase> {};

TEST_P(QuickSearchTable, FindsTheNearestOccurrence)
{
    const SearchCase& c = GetParam();
    EXPECT_EQ(Forward(Of(c.text), Of(c.pattern), c.start), c.forward) << c.text << " / " << c.pattern;
    EXPECT_EQ(Backward(Of(c.text), Of(c.pattern), c.start), c.backward) << c.text << " / " << c.pattern;
}

// In "abcabc" the occurrences cover bytes 0-2 and 3-5. Forward from 1 or 2 reaches 3. Backward
// needs a start of at least 2 to reach 0, and at least 5 to reach 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickSearchTable,
    ::testing::Values(SearchCase{"abcabc", "abc", 0, 0, -1},      // backward: ending by 0 is too early
                      SearchCase{"abcabc", "abc", 2, 3, 0},       // an occurrence ending exactly at start
                      SearchCase{"abcabc", "abc", 1, 3, -1},
                      SearchCase{"abcabc", "abc", 5, -1, 3},
                      SearchCase{"abcabc", "abc", 3, 3, 0},
                      SearchCase{"aaaa", "aa", 1, 1, 0},          // overlapping occurrences
                      SearchCase{"aaaa", "aa", 2, 2, 1},
                      SearchCase{"abc", "abc", 0, 0, -1},         // the whole buffer
                      SearchCase{"abc", "abcd", 0, -1, -1},       // longer than the buffer
                      SearchCase{"xyzabc", "c", 5, 5, 5},         // last byte
                      SearchCase{"cxyzab", "c", 0, 0, 0},         // first byte
                      SearchCase{"abcabc", "abc", 6, -1, 3},      // start at the end: nothing forward; clamped back
                      SearchCase{"abcabc", "abc", 100, -1, 3},
                      SearchCase{"abxabyabz", "abz", 0, 6, -1},
                      SearchCase{"hello world", "o w", 0, 4, -1}));

// Texts of 1-200 bytes and patterns of 1-4 bytes are drawn from a, b and c. Every start from 0 to
// the text length is checked both ways, and ASSERT stops at the first mismatch, printing the round
// and the start.
TEST(QuickSearch, AgreesWithTheSlowWayEverywhere)
{
    // Short alphabets make near misses and overlaps common.
    // The generator starts from one number, so a failure can be run again.
    std::minstd_rand generator(2024);
    // Casting to a fixed 32-bit width keeps the modulo arithmetic the same wherever the test runs.
    auto next = [&] { return static_cast<std::uint32_t>(generator()); };
    for (int round = 0; round < 300; ++round) {
        Bytes text(1 + next() % 200);
        for (auto& b : text)
            b = static_cast<std::uint8_t>('a' + next() % 3);
        Bytes pattern(1 + next() % 4);
        for (auto& b : pattern)
            b = static_cast<std::uint8_t>('a' + next() % 3);
        for (std::int64_t start = 0; start <= static_cast<std::int64_t>(text.size()); ++start) {
            ASSERT_EQ(Forward(text, pattern, start), FirstFrom(text, pattern, start)) << round << " " << start;
            ASSERT_EQ(Backward(text, pattern, start), LastEndingBy(text, pattern, start)) << round << " " << start;
        }
    }
}

TEST(QuickSearch, AllByteValuesIncludingZeroAndHighBytes)
{
    // Byte k holds k mod 256, so FF 00 01 occurs only at offsets 255-257, across the wrap.
    // Backward from 257 finds it ending exactly there; from 256 its last byte is not yet covered.
    Bytes text(512);
    for (std::size_t k = 0; k < text.size(); ++k)
        text[k] = static_cast<std::uint8_t>(k);
    const Bytes pattern{0xFF, 0x00, 0x01};
    EXPECT_EQ(Forward(text, pattern, 0), 255);
    EXPECT_EQ(Backward(text, pattern, 511), 255);
    EXPECT_EQ(Backward(text, pattern, 257), 255);  // ends exactly there
    EXPECT_EQ(Backward(text, pattern, 256), -1);
}

TEST(QuickSearch, MappedFormSearchesTheBufferThroughTheMap)
{
    // Upper case read as lower case; the pattern is in mapped terms.
    std::array<std::uint8_t, 256> map{};
    for (int b = 0; b < 256; ++b)
        map[b] = static_cast<std::uint8_t>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    const Bytes text = Of("xxHeLLo hello");
    const Bytes pattern = Of("hello");
    std::uint64_t forward[kQuickSearchTableSize];
    std::uint64_t backward[kQuickSearchTableSize];
    std::uint64_t forwardMapped[kQuickSearchTableSize];
    std::uint64_t backwardMapped[kQuickSearchTableSize];
    InitQuickForwardMemSearch(forward, pattern.data(), pattern.size());
    InitQuickBackwardMemSearch(backward, pattern.data(), pattern.size());
    // The mapped tables are composed from the plain tables and the map. The mapped searches then
    // take both the composed table and the map.
    ComposeQuickSearchTable(forwardMapped, forward, map.data());
    ComposeQuickSearchTable(backwardMapped, backward, map.data());
    const std::uint8_t* t = text.data();
    // Through the map, "HeLLo" at 2 matches, while the plain search on the last line skips it and
    // finds 8. Backward from 11, the match at 8 would end at 12, so 2 is found; from 12, 8 is
    // found.
    EXPECT_EQ(QuickForwardMappedMemSearch(t, text.size(), pattern.data(), 5, t, forwardMapped, map.data()), t + 2);
    EXPECT_EQ(QuickForwardMappedMemSearch(t, text.size(), pattern.data(), 5, t + 3, forwardMapped, map.data()), t + 8);
    EXPECT_EQ(QuickBackwardMappedMemSearch(t, text.size(), pattern.data(), 5, t + 11, backwardMapped, map.data()), t + 2);
    EXPECT_EQ(QuickBackwardMappedMemSearch(t, text.size(), pattern.data(), 5, t + 12, backwardMapped, map.data()), t + 8);
    EXPECT_EQ(QuickForwardMemSearch(t, text.size(), pattern.data(), 5, t, forward), t + 8);
}

TEST(QuickSearch, EmptyPatternOrBufferFindsNothing)
{
    std::uint64_t table[kQuickSearchTableSize];
    const Bytes text = Of("abc");
    InitQuickForwardMemSearch(table, nullptr, 0);
    // A zero-length pattern gives null rather than a match at start. A null, empty buffer gives
    // null in both directions.
    EXPECT_EQ(QuickForwardMemSearch(text.data(), 3, text.data(), 0, text.data(), table), nullptr);
    EXPECT_EQ(QuickForwardMemSearch(nullptr, 0, text.data(), 1, nullptr, table), nullptr);
    EXPECT_EQ(QuickBackwardMemSearch(nullptr, 0, text.data(), 1, nullptr, table), nullptr);
}

}  // namespace
