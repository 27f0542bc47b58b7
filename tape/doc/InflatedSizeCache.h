#pragma once
// The sizes of the last few compressed blocks inflated, by their stored
// bytes. A tiny image can repeat one block that inflates a thousandfold
// thousands of times; the listing must learn each block's size, and
// comparing stored bytes is far cheaper than inflating them again. Entries
// match on the decompression method and every stored byte, never on a hash.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class CInflatedSizeCache {
public:
    static constexpr std::size_t kEntries = 4;
    // Blocks that inflate to at least this many times their stored size are
    // remembered, by the document and by each inflating thread; others cost
    // little more to inflate than to compare.
    static constexpr std::uint32_t kMinRatio = 8;

    // What inflating the stored bytes gave.
    struct CResult {
        bool ok = false;
        std::uint32_t size = 0;  // bytes produced; 0 when it failed
    };

    [[nodiscard]] std::optional<CResult> Find(int method, const std::uint8_t* stored, std::size_t length) const;
    // Keeps result for these stored bytes in place of the oldest entry; keeps
    // nothing when the system refuses the memory for the copy.
    void Remember(int method, const std::uint8_t* stored, std::size_t length, CResult result);
    void Clear();

private:
    struct Entry {
        bool used = false;
        int method = 0;
        std::vector<std::uint8_t> stored;
        CResult result;
    };

    std::array<Entry, kEntries> m_entries;
    std::size_t m_nNext = 0;  // the entry the next Remember replaces
};
