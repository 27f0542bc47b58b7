#pragma once
// Reads a tape image's chunk headers in file order with the results of one
// header read and one seek past the data per chunk, but without paying two
// system calls per chunk: where chunks are small, headers are taken out of a
// large buffer; where they are large, only the header itself is read. Where
// large chunks keep one length, as tapes written with one block size do, the
// headers further on are where that length puts them: a batch of them is read
// in one system call and each is handed out only if the walk really arrives
// at its offset.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/File.h"
#include "platform/ScatteredReader.h"

class CChunkWalker {
public:
    // Data lengths from this size up are skipped without reading them.
    static constexpr std::uint32_t kLargeChunk = 16 * 1024;
    static constexpr std::size_t kBufferSize = 1024 * 1024;
    // The most headers read ahead in one batch.
    static constexpr std::size_t kMaxAhead = 64;

    // Reads ahead through a kernel I/O ring, opened on the first need; where
    // there is none, one header at a time.
    CChunkWalker(platform::File& file, std::size_t hdrSize);
    // Reads ahead through reader, or never where it is nullptr. The reader
    // must outlive the walker.
    CChunkWalker(platform::File& file, std::size_t hdrSize, platform::ScatteredReader* reader);
    ~CChunkWalker();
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
    // The header read ahead for the current position, moving past it; nullptr
    // (and the batch dropped) where the walk left the predicted offsets or
    // that read did not give a whole header.
    [[nodiscard]] const std::uint8_t* TakeAhead();
    // Reads a batch of predicted headers from the current position on; false
    // where no reader serves or the prediction is not worth a batch.
    [[nodiscard]] bool ReadAhead();

    platform::File& m_file;
    std::size_t m_hdrSize;
    std::int64_t m_position = 0;
    std::vector<std::uint8_t> m_buffer;
    std::int64_t m_bufStart = 0;   // file offset of m_buffer[0]
    std::size_t m_bufLen = 0;      // valid bytes in m_buffer
    bool m_bufAtEnd = false;       // the fill that made the buffer met the end of the file
    std::uint32_t m_lastSkip = 0;  // data length of the chunk before
    std::uint32_t m_sameRun = 0;   // chunks in a row whose length equals the one before

    std::unique_ptr<platform::ScatteredReader> m_ownReader;
    platform::ScatteredReader* m_reader = nullptr;
    bool m_readerOpened = false;  // OpenRingReader was tried, or a reader was given
    std::array<std::int64_t, kMaxAhead> m_aheadOffset {};
    std::array<int, kMaxAhead> m_aheadGot {};
    std::vector<std::uint8_t> m_aheadBytes;  // kMaxAhead headers
    std::size_t m_aheadCount = 0;
    std::size_t m_aheadNext = 0;
};
