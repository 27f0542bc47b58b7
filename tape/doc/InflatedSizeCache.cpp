/*
 * Four slots used as a ring: Remember overwrites them in turn from m_nNext, and Find checks each
 * used slot for the same method, the same length and every stored byte.
 */
#include "tape/doc/InflatedSizeCache.h"

#include <cstring>
#include <new>

std::optional<CInflatedSizeCache::CResult> CInflatedSizeCache::Find(int method, const std::uint8_t* stored,
                                                                    std::size_t length) const
{
    for (const Entry& e : m_entries) {
        if (e.used && e.method == method && e.stored.size() == length &&
            (length == 0 || std::memcmp(e.stored.data(), stored, length) == 0))
            return e.result;
    }
    return std::nullopt;
}

void CInflatedSizeCache::Remember(int method, const std::uint8_t* stored, std::size_t length, CResult result)
{
    Entry& e = m_entries[m_nNext];
    m_nNext = (m_nNext + 1) % kEntries;
    // The slot is marked unused before the copy, so a failed copy leaves an empty slot and never
    // an old result paired with new bytes.
    e.used = false;
    try {
        e.stored.assign(stored, stored + length);
    } catch (const std::bad_alloc&) {
        // Frees the slot's old buffer as well.
        std::vector<std::uint8_t>().swap(e.stored);
        return;
    }
    e.used = true;
    e.method = method;
    e.result = result;
}

void CInflatedSizeCache::Clear()
{
    for (Entry& e : m_entries) {
        e.used = false;
        std::vector<std::uint8_t>().swap(e.stored);
    }
    m_nNext = 0;
}
