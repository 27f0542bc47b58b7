#pragma once
// Raw extraction of the commonest blocks: plain whole blocks (one chunk each,
// stored as they are) lie one after another in the image, each behind its
// header. One read takes a megabyte of them and one vectored write puts out
// their data without the headers, instead of a read per block: a system
// call costs as much as copying tens of kilobytes on a virtual machine.

#include <sys/uio.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class COrdavisDoc;

class CPlainBlockRun {
public:
    static constexpr std::size_t kReadSize = 1 << 20;
    // Blocks shorter than this are moved together in the buffer rather than
    // given a piece each of the vectored write: on 80-byte blocks that takes
    // a fifth off the time of raw extraction.
    static constexpr std::uint32_t kSmallBlock = 4096;

    CPlainBlockRun() = default;
    CPlainBlockRun(const CPlainBlockRun&) = delete;
    CPlainBlockRun& operator=(const CPlainBlockRun&) = delete;

    // Reads the plain whole blocks from chunk on, before limit, that one
    // read of at most kReadSize bytes takes (a block larger than
    // maxBlockSize ends the run); offset is where chunk's header lies.
    // Gives the number of blocks read whole: 0 when chunk is no plain whole
    // block or its read fell short or failed (the caller's general path
    // reports that), fewer than the run when the read fell short later.
    std::int32_t Read(COrdavisDoc& doc, std::int32_t chunk, std::int64_t offset, std::int32_t limit,
                      std::uint32_t maxBlockSize);

    // The data of each block read, in order, where it lies in the buffer.
    [[nodiscard]] std::span<const iovec> Blocks() const { return m_blocks; }
    // Moves the small blocks together (which changes the buffer: Blocks()
    // is stale afterwards) and gives the pieces the data is then in, in
    // order, for OutputFile::WritePieces; PieceCount() of them.
    [[nodiscard]] iovec* Pack();
    [[nodiscard]] std::size_t PieceCount() const { return m_pieces.size(); }
    // Their data bytes, and where the last one's header lies.
    [[nodiscard]] std::uint64_t Bytes() const { return m_bytes; }
    [[nodiscard]] std::int64_t LastOffset() const { return m_lastOffset; }

private:
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::vector<iovec> m_blocks;
    std::vector<iovec> m_pieces;
    std::uint64_t m_bytes = 0;
    std::int64_t m_lastOffset = 0;
};
