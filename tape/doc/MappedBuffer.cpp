/*
 * Backs CMappedBuffer with one anonymous private mapping: Grow maps it the first time and enlarges
 * it with mremap afterwards, and Release unmaps it. A move hands the mapping over and leaves the
 * source empty.
 */
#include "tape/doc/MappedBuffer.h"

#include <algorithm>
#include <utility>

#include <sys/mman.h>

CMappedBuffer::CMappedBuffer(CMappedBuffer&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)), m_nCapacity(std::exchange(other.m_nCapacity, 0))
{
}

CMappedBuffer& CMappedBuffer::operator=(CMappedBuffer&& other) noexcept
{
    if (this != &other) {
        // Unmaps this buffer's own region before taking the other's.
        Release();
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nCapacity = std::exchange(other.m_nCapacity, 0);
    }
    return *this;
}

bool CMappedBuffer::Grow(std::size_t bytes)
{
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // Growth at least doubles and starts at 256 KiB, then rounds up to whole 2 MiB huge pages: a
    // first Reserve(32) maps 2 MiB, and a later Reserve of 2 MiB plus one byte maps 4 MiB.
    std::size_t capacity = std::max({bytes, m_nCapacity * 2, std::size_t{256} << 10});
    capacity = (capacity + kHugePage - 1) / kHugePage * kHugePage;
    // MAP_NORESERVE reserves no swap for the region up front; MREMAP_MAYMOVE lets the kernel move
    // the mapping, so Data() may change after any Reserve that grows.
    void* p = m_pData == nullptr
                  ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                  : ::mremap(m_pData, m_nCapacity, capacity, MREMAP_MAYMOVE);
    // On failure m_pData and m_nCapacity stay untouched, so the old region is still usable.
    if (p == MAP_FAILED)
        return false;
    ::madvise(p, capacity, MADV_HUGEPAGE);  // a hint: without it the pages are just smaller
    m_pData = static_cast<std::uint8_t*>(p);
    m_nCapacity = capacity;
    return true;
}

void CMappedBuffer::Release()
{
    if (m_pData != nullptr)
        ::munmap(m_pData, m_nCapacity);
    m_pData = nullptr;
    m_nCapacity = 0;
}
