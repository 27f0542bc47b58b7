#pragma once
// Runs of chunks that an AWSTAPE image and an AWSTAPE target with blocks
// stored plain hold byte for byte alike: whole blocks stored plain whose
// headers are what the writer would write next, and tapemarks. The
// converters gather such a run and have the kernel copy it into the new
// image (TapeWriter::CopyChunks) instead of reading and writing every block:
// a conversion of a plain image costs what cp costs.

#include <cstddef>
#include <cstdint>

#include "tape/write/TapeWriter.h"

class CPlainRun {
public:
    // The most bytes copied in one go: cancel is looked for between them.
    // Each copy after the first starts at a chunk, seldom at a page, which
    // the kernel copies more slowly; 1 GiB takes a few tenths of a second.
    static constexpr std::int64_t kMaxRun = std::int64_t{1} << 30;

    // fd: the image, read from; maxChunk: the target's largest chunk.
    CPlainRun(tapewrite::TapeWriter& writer, int fd, std::size_t maxChunk) : m_writer(writer), m_fd(fd), m_maxChunk(maxChunk)
    {
    }

    // Whether the 6-byte AWSTAPE header at offset, and the data after it,
    // would come out of the writer as they are: then the run takes them.
    // Else the run so far is copied and the caller writes the chunk itself.
    [[nodiscard]] bool Take(const std::uint8_t* header, std::int64_t offset);
    // Copies what the run has taken.
    void Flush();

private:
    tapewrite::TapeWriter& m_writer;
    const int m_fd;
    const std::size_t m_maxChunk;
    std::int64_t m_start = -1;  // none taken
    std::int64_t m_end = 0;
    std::uint64_t m_chunks = 0;
    std::uint64_t m_blocks = 0;
    std::uint16_t m_lastLen = 0;
};
