#pragma once
// Quick memory search: Sunday's variant of Boyer-Moore-Horspool. The shift
// after a mismatch is read from a 256-entry table at the byte just past the
// window, so a pattern that does not occur costs about one table lookup per
// pattern length of buffer.
//
// Forward searches find the first occurrence that starts at or after start;
// backward searches the last occurrence that ends at or before start (start
// points at the last byte an occurrence may cover). Both give a pointer into
// buffer, or null. A start outside the buffer is clamped into it for a
// backward search and finds nothing forward from the end.
//
// The mapped forms search the buffer as if every byte b were map[b] (code page
// translation and case folding in one lookup, without copying the buffer).
// The pattern is then in mapped terms, and the table is indexed by the byte
// as the buffer holds it: the pattern's table composed with the map
// (ComposeQuickSearchTable), so that a skip costs one lookup.

#include <cstdint>

inline constexpr int kQuickSearchTableSize = 256;

void InitQuickForwardMemSearch(std::uint64_t* table, const std::uint8_t* pattern, std::uint64_t length);
void InitQuickBackwardMemSearch(std::uint64_t* table, const std::uint8_t* pattern, std::uint64_t length);

// composed[b] = table[map[b]] for every byte b.
void ComposeQuickSearchTable(std::uint64_t* composed, const std::uint64_t* table, const std::uint8_t* map);

[[nodiscard]] const std::uint8_t* QuickForwardMemSearch(const std::uint8_t* buffer, std::uint64_t length,
                                                        const std::uint8_t* pattern, std::uint64_t patternLength,
                                                        const std::uint8_t* start, const std::uint64_t* table);
[[nodiscard]] const std::uint8_t* QuickBackwardMemSearch(const std::uint8_t* buffer, std::uint64_t length,
                                                         const std::uint8_t* pattern, std::uint64_t patternLength,
                                                         const std::uint8_t* start, const std::uint64_t* table);

[[nodiscard]] const std::uint8_t* QuickForwardMappedMemSearch(const std::uint8_t* buffer, std::uint64_t length,
                                                              const std::uint8_t* pattern, std::uint64_t patternLength,
                                                              const std::uint8_t* start, const std::uint64_t* table,
                                                              const std::uint8_t* map);
[[nodiscard]] const std::uint8_t* QuickBackwardMappedMemSearch(const std::uint8_t* buffer, std::uint64_t length,
                                                               const std::uint8_t* pattern,
                                                               std::uint64_t patternLength, const std::uint8_t* start,
                                                               const std::uint64_t* table, const std::uint8_t* map);
