#pragma once
// Reads a tape image's chunk headers in file order with the results of one
// header read and one seek past the data per chunk, but without paying two
// system calls per chunk: where chunks are small, headers are taken out of a
// large buffer; where they are large, only the header itself is read.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/File.h"

class CChunkWalker {
public:
    // Data lengths from this size up are skipped without reading them.
    static constexpr std::uint32_t kLargeChunk = 16 * 1024;
    static constexpr std::size_t kBufferSize = 1024 * 1024;

    CChunkWalker(platform::File& file, std::size_t hdrSize);
    CChunkWalker(const CChunkWalker&) = delete;
    CChunkWalker& operator=(const CChunkWalker&) = delete;

    // Reads the header at the current position into out (hdrSize bytes) and
    // moves past it. *got is the number of bytes there were: hdrSize, fewer at
    // the end of the file, 0 at or beyond it. False when the read fails, with
    // the error in platform::GetLastError().
    [[nodiscard]] bool ReadHeader(std::uint8_t* out, std::size_t* got);

    // The fast path of ReadHeader for callers that walk millions of chunks:
    // when the whole header at the current position is already in the
    // buffer, moves past it and gives a pointer to it (valid until the next
    // call); otherwise gives nullptr and leaves everything as it was, and
    // ReadHeader must be called.
    [[nodiscard]] const std::uint8_t* NextBufferedHeader()
    {
        const std::int64_t offset = m_position - m_bufStart;
        if (offset < 0 || offset + static_cast<std::int64_t>(m_hdrSize) > static_cast<std::int64_t>(m_bufLen))
            return nullptr;
        m_position += static_cast<std::int64_t>(m_hdrSize);
        return m_buffer.data() + offset;
    }

    // Moves forward past len data bytes; a position beyond the end of the file
    // is allowed and makes the next header read give 0 bytes.
    void Skip(std::uint32_t len);

    [[nodiscard]] std::int64_t Position() const { return m_position; }

private:
    [[nodiscard]] bool Fill(std::size_t count);

    platform::File& m_file;
    std::size_t m_hdrSize;
    std::int64_t m_position = 0;
    std::vector<std::uint8_t> m_buffer;
    std::int64_t m_bufStart = 0;   // file offset of m_buffer[0]
    std::size_t m_bufLen = 0;      // valid bytes in m_buffer
    bool m_bufAtEnd = false;       // the fill that made the buffer met the end of the file
    std::uint32_t m_lastSkip = 0;  // data length of the chunk before
};
