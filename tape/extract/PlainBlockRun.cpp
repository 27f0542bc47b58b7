#include "tape/extract/PlainBlockRun.h"

#include <algorithm>
#include <cstring>

#include "tape/doc/OrdavisDoc.h"

std::int32_t CPlainBlockRun::Read(COrdavisDoc& doc, std::int32_t chunk, std::int64_t offset, std::int32_t limit,
                                  std::uint32_t maxBlockSize)
{
    m_blocks.clear();
    m_pieces.clear();
    m_bytes = 0;
    m_lastOffset = offset;
    const CChunkIndex& index = doc.GetChunkIndex();
    // The packed index tells a plain whole block only for chunks that keep
    // no whole entry of their own, and only where the packed flags tell it.
    if (!index.PacksFlags())
        return 0;
    const std::size_t hdrSize = index.HdrSize();
    limit = std::min(limit, index.NextExceptionFrom(chunk));
    if (chunk >= limit)
        return 0;
    // No read holds more blocks than this, of one byte each.
    limit = chunk + std::min(limit - chunk, static_cast<std::int32_t>(kReadSize / (hdrSize + 1)));
    const std::int32_t end = index.PlainWholeBlockRunEnd(chunk, limit);
    const std::uint16_t* lengths = index.CurLens(chunk);
    std::size_t bytes = 0;
    std::int32_t count = 0;
    while (chunk + count < end) {
        const std::size_t length = lengths[count];
        if (length > maxBlockSize || bytes + hdrSize + length > kReadSize)
            break;
        bytes += hdrSize + length;
        ++count;
    }
    if (count == 0)
        return 0;

    if (!m_buffer)
        m_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kReadSize);
    std::size_t got = 0;
    if (!doc.ReadImage(offset, m_buffer.get(), bytes, &got))
        return 0;
    std::size_t at = 0;
    std::int32_t whole = 0;
    for (; whole < count; ++whole) {
        const std::size_t length = lengths[whole];
        if (at + hdrSize + length > got)
            break;
        m_blocks.push_back({m_buffer.get() + at + hdrSize, length});
        m_bytes += length;
        m_lastOffset = offset + static_cast<std::int64_t>(at);
        at += hdrSize + length;
    }
    return whole;
}

iovec* CPlainBlockRun::Pack()
{
    m_pieces.clear();
    std::uint8_t* pieceEnd = nullptr;
    for (const iovec& block : m_blocks) {
        auto* data = static_cast<std::uint8_t*>(block.iov_base);
        if (block.iov_len < kSmallBlock && !m_pieces.empty()) {
            // Over the header just passed: pieces only ever move towards
            // the start of the buffer.
            std::memmove(pieceEnd, data, block.iov_len);
            m_pieces.back().iov_len += block.iov_len;
        } else {
            m_pieces.push_back(block);
            pieceEnd = data;
        }
        pieceEnd += block.iov_len;
    }
    return m_pieces.data();
}
