/*
 * Hands out pointers to bytes of an image of known size: a window read in large runs, a separate
 * buffer for reads away from the window, and read-ahead pieces fetched by a ring reader when jumps
 * past the window repeat at one stride. A pointer from Peek points into the window or a read-ahead
 * slot and one from PeekAside may point into m_far, so the next refill or aside read replaces what
 * it shows. A read error sets m_failed, after which every Peek and Read fails.
 */
#include "tape/salvage/ImageBytes.h"

#include <algorithm>
#include <cstring>

CImageBytes::CImageBytes(platform::File& file, std::int64_t size) : m_file(file), m_size(size) {}

bool CImageBytes::ReadExact(std::int64_t offset, std::uint8_t* out, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        std::size_t got = 0;
        if (!m_file.ReadAt(offset + static_cast<std::int64_t>(done), out + done, count - done, &got)) {
            m_failed = true;
            m_error = platform::GetLastError();
            return false;
        }
        // A short file ends the loop without marking the reader failed.
        if (got == 0)
            return false;  // the file grew shorter meanwhile
        done += got;
    }
    return true;
}

bool CImageBytes::Fill(std::int64_t offset, std::size_t size)
{
    // The read is clipped to the bytes left in the file; the window is emptied first so a failed
    // read leaves nothing counted in it.
    const auto len = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size), m_size - offset));
    m_window.resize(kWindow);
    m_windowStart = offset;
    m_windowLen = 0;
    if (!ReadExact(offset, m_window.data(), len))
        return false;
    m_windowLen = len;
    return true;
}

bool CImageBytes::CanPeek(std::int64_t offset, std::size_t count) const
{
    return !m_failed && offset >= 0 && count <= kMaxPeek && offset + static_cast<std::int64_t>(count) <= m_size;
}

const std::uint8_t* CImageBytes::InMemory(std::int64_t offset, std::size_t count) const
{
    const std::int64_t at = offset - m_windowStart;
    if (at >= 0 && at + static_cast<std::int64_t>(count) <= static_cast<std::int64_t>(m_windowLen))
        return m_window.data() + at;
    return Ahead(offset, count);
}

const std::uint8_t* CImageBytes::Peek(std::int64_t offset, std::size_t count)
{
    if (!CanPeek(offset, count))
        return nullptr;
    if (const std::uint8_t* bytes = InMemory(offset, count))
        return bytes;
    // A jump is a miss beyond the window's end plus kJump. Example: jumps at 5000 then 9000 give
    // stride 4000 twice, so the second starts read-ahead.
    const bool jump = offset > m_windowStart + static_cast<std::int64_t>(m_windowLen) + kJump;
    if (jump) {
        const std::int64_t stride = m_lastJump >= 0 ? offset - m_lastJump : 0;
        const bool steady = stride > 0 && stride == m_stride;
        m_stride = stride;
        m_lastJump = offset;
        if (steady) {
            ReadAhead(offset, stride);
            if (const std::uint8_t* ahead = Ahead(offset, count))
                return ahead;
        }
    }
    // Fill starts the window at offset, so its first byte is the one asked for; a jump fills only
    // kSmallWindow.
    return Fill(offset, jump ? kSmallWindow : kWindow) ? m_window.data() : nullptr;
}

const std::uint8_t* CImageBytes::PeekAside(std::int64_t offset, std::size_t count)
{
    if (!CanPeek(offset, count))
        return nullptr;
    if (const std::uint8_t* bytes = InMemory(offset, count))
        return bytes;
    return ReadExact(offset, m_far, count) ? m_far : nullptr;
}

const std::uint8_t* CImageBytes::Ahead(std::int64_t offset, std::size_t count) const
{
    for (std::size_t i = 0; i < m_aheadCount; ++i)
        if (m_aheadOffset[i] == offset && m_aheadGot[i] >= static_cast<int>(count))
            return m_aheadBytes.data() + i * kMaxPeek;
    return nullptr;
}

void CImageBytes::ReadAhead(std::int64_t offset, std::int64_t stride)
{
    // The ring reader is opened once; if that fails, read-ahead stays empty from then on.
    if (!m_readerTried) {
        m_readerTried = true;
        m_reader = platform::OpenRingReader(kAhead);
    }
    m_aheadCount = 0;
    if (!m_reader)
        return;
    std::size_t count = 0;
    // Up to kAhead offsets one stride apart, stopping at the end of the file, each read into its
    // own kMaxPeek slot.
    for (; count < kAhead && offset + static_cast<std::int64_t>(count) * stride < m_size; ++count)
        m_aheadOffset[count] = offset + static_cast<std::int64_t>(count) * stride;
    if (count > 0 && m_reader->ReadPieces(m_file.Descriptor(), m_aheadOffset.data(), count, kMaxPeek,
                                          m_aheadBytes.data(), m_aheadGot.data()))
        m_aheadCount = count;
}

// Copies out without moving the window, going to the file for anything not wholly inside it.
bool CImageBytes::Read(std::int64_t offset, std::uint8_t* out, std::size_t count)
{
    if (m_failed || offset < 0 || offset + static_cast<std::int64_t>(count) > m_size)
        return false;
    const std::int64_t at = offset - m_windowStart;
    if (at >= 0 && at + static_cast<std::int64_t>(count) <= static_cast<std::int64_t>(m_windowLen)) {
        std::memcpy(out, m_window.data() + at, count);
        return true;
    }
    return ReadExact(offset, out, count);
}
