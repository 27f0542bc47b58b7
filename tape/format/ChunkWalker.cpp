#include "tape/format/ChunkWalker.h"

#include <algorithm>
#include <cstring>

CChunkWalker::CChunkWalker(platform::File& file, std::size_t hdrSize) : m_file(file), m_hdrSize(hdrSize) {}

CChunkWalker::CChunkWalker(platform::File& file, std::size_t hdrSize, platform::ScatteredReader* reader)
    : m_file(file), m_hdrSize(hdrSize), m_reader(reader), m_readerOpened(true)
{
}

CChunkWalker::~CChunkWalker() = default;

const std::uint8_t* CChunkWalker::TakeAhead()
{
    if (m_aheadNext >= m_aheadCount)
        return nullptr;
    const std::size_t k = m_aheadNext;
    if (m_aheadOffset[k] != m_position || m_aheadGot[k] != static_cast<int>(m_hdrSize)) {
        // A short or failed read is left to the plain read, which gives the
        // end of the file or the error exactly as it is at this offset.
        m_aheadCount = m_aheadNext = 0;
        return nullptr;
    }
    ++m_aheadNext;
    m_position += static_cast<std::int64_t>(m_hdrSize);
    return m_aheadBytes.data() + k * m_hdrSize;
}

bool CChunkWalker::ReadAhead()
{
    // Two equal lengths in a row earn a batch of two; every confirmed
    // prediction makes the next batch larger. Lengths that keep changing are
    // read one header at a time, so that no byte is read twice.
    const std::size_t count = std::min<std::size_t>(kMaxAhead, 2 * std::size_t{m_sameRun});
    if (count < 2)
        return false;
    if (!m_readerOpened) {
        m_readerOpened = true;
        m_ownReader = platform::OpenRingReader(kMaxAhead);
        m_reader = m_ownReader.get();
    }
    if (m_reader == nullptr)
        return false;
    const std::size_t batch = std::min(count, m_reader->Capacity());
    if (batch < 2)
        return false;
    const std::int64_t stride = static_cast<std::int64_t>(m_hdrSize) + m_lastSkip;
    for (std::size_t k = 0; k < batch; ++k)
        m_aheadOffset[k] = m_position + static_cast<std::int64_t>(k) * stride;
    m_aheadBytes.resize(kMaxAhead * m_hdrSize);
    if (!m_reader->ReadPieces(m_file.Descriptor(), m_aheadOffset.data(), batch, m_hdrSize, m_aheadBytes.data(),
                              m_aheadGot.data())) {
        // The ring itself failed: no more batches from it.
        m_reader = nullptr;
        m_aheadCount = m_aheadNext = 0;
        return false;
    }
    m_aheadCount = batch;
    m_aheadNext = 0;
    return true;
}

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
        const std::uint8_t* ahead = TakeAhead();
        if (ahead == nullptr && headerOnly && ReadAhead())
            ahead = TakeAhead();
        if (ahead != nullptr) {
            std::memcpy(out, ahead, m_hdrSize);
            *got = m_hdrSize;
            return true;
        }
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
    if (len != m_lastSkip)
        m_sameRun = 0;
    else if (m_sameRun < kMaxAhead)
        ++m_sameRun;
    m_lastSkip = len;
}
