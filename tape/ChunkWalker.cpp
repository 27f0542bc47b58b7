#include "tape/ChunkWalker.h"

#include <algorithm>
#include <cstring>

CChunkWalker::CChunkWalker(platform::File& file, std::size_t hdrSize) : m_file(file), m_hdrSize(hdrSize) {}

bool CChunkWalker::Fill(std::size_t count)
{
    if (m_buffer.size() < count)
        m_buffer.resize(count);
    std::size_t got = 0;
    if (!m_file.ReadAt(m_position, m_buffer.data(), count, &got)) {
        m_bufLen = 0;
        return false;
    }
    m_bufStart = m_position;
    m_bufLen = got;
    m_bufAtEnd = got < count;
    return true;
}

bool CChunkWalker::ReadHeader(std::uint8_t* out, std::size_t* got)
{
    *got = 0;
    const std::int64_t bufEnd = m_bufStart + static_cast<std::int64_t>(m_bufLen);
    const bool inBuffer = m_position >= m_bufStart && m_position <= bufEnd;
    const bool whole = inBuffer && m_position + static_cast<std::int64_t>(m_hdrSize) <= bufEnd;
    // A header that runs past a buffer which already met the end of the file
    // is the image's short last header: no new read can find more.
    if (!whole && !(inBuffer && m_bufAtEnd)) {
        const bool headerOnly = m_lastSkip >= kLargeChunk;
        if (!Fill(headerOnly ? m_hdrSize : kBufferSize)) {
            // A failing bulk read may have failed beyond this header; only a
            // failure of the header's own bytes counts.
            if (headerOnly || !Fill(m_hdrSize))
                return false;
        }
    }
    const std::size_t offset = static_cast<std::size_t>(m_position - m_bufStart);
    const std::size_t available = m_bufLen - std::min(offset, m_bufLen);
    *got = std::min(m_hdrSize, available);
    std::memcpy(out, m_buffer.data() + offset, *got);
    m_position += static_cast<std::int64_t>(*got);
    return true;
}

void CChunkWalker::Skip(std::uint32_t len)
{
    m_position += len;
    m_lastSkip = len;
}
