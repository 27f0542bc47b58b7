#pragma once
// Flat arrays of millions of entries (chunk index, file statistics, listing
// rows) live in anonymous memory mappings that grow in place, asked for huge
// pages: filling millions of entries into ordinary 4 KiB pages costs one page
// fault per few thousand entries, which on a virtual machine outweighs the
// work on the entries themselves, and growing without copying never needs
// the old and the new array at once.

#include <cstddef>
#include <cstdint>

// A zero-filled byte region that grows without copying (mremap) and is
// advised to use huge pages. Gives its memory back when destroyed.
class CMappedBuffer {
public:
    CMappedBuffer() = default;
    ~CMappedBuffer() { Release(); }
    CMappedBuffer(const CMappedBuffer&) = delete;
    CMappedBuffer& operator=(const CMappedBuffer&) = delete;
    CMappedBuffer(CMappedBuffer&& other) noexcept;
    CMappedBuffer& operator=(CMappedBuffer&& other) noexcept;

    // Makes at least bytes bytes usable, keeping the contents. False when the
    // system refuses the memory (the old region stays as it was).
    [[nodiscard]] bool Reserve(std::size_t bytes) { return bytes <= m_nCapacity || Grow(bytes); }
    void Release();

    [[nodiscard]] std::uint8_t* Data() { return m_pData; }
    [[nodiscard]] const std::uint8_t* Data() const { return m_pData; }
    [[nodiscard]] std::size_t Capacity() const { return m_nCapacity; }

private:
    [[nodiscard]] bool Grow(std::size_t bytes);

    std::uint8_t* m_pData = nullptr;
    std::size_t m_nCapacity = 0;
};
