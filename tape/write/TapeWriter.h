#pragma once
// Writes a tape image to a file, block by block: AWSTAPE, HET, Bus-Tech,
// FakeTape or SIMH, each block compressed as asked and split into chunks. Output is
// buffered, and a block written with WriteHoleBlock() is skipped with a seek
// so the file stays sparse.
//
//   tapewrite::TapeWriter out(path, tapewrite::Format::HetZlib);
//   for (...) out.WriteBlock(record);
//   out.WriteTapeMark();
//   out.Finish();

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tape/write/TapeFormat.h"

namespace tapewrite {

class BlockCompressor;
class ChunkEncoder;
class FileSink;

// How one block is written.
struct BlockOptions {
    Compression compression = Compression::Default;
    // Most data bytes one chunk of this block may carry; 0 means the writer's.
    std::size_t maxChunk = 0;
    // Sets the ignored 0x10 bit of flags byte 1 on every chunk of the block.
    bool spareFlag = false;
    // Every chunk of the block carries a previous length one more than the
    // data length of the chunk before it (a wrong but valid header).
    bool oddPrevLen = false;
    // SIMH: the record's class, 0 good data, 8 data with the error flag,
    // 1-7 and 9-13 private records.
    std::uint8_t recordClass = 0;
};

class TapeWriter {
public:
    // Creates (truncates) the file; throws std::runtime_error, and
    // std::invalid_argument for a chunk size outside 1..65535.
    TapeWriter(const std::string& path, Format format, std::size_t maxChunk = kMaxChunkData, int zlibLevel = -1);
    ~TapeWriter();
    TapeWriter(const TapeWriter&) = delete;
    TapeWriter& operator=(const TapeWriter&) = delete;

    // A block with these logical contents, stored as `options.compression`
    // asks. Throws std::invalid_argument for a block the format cannot hold.
    void WriteBlock(std::span<const std::uint8_t> data, BlockOptions options = {});
    // A block whose stored bytes were made elsewhere (compressed on other
    // threads, say) as `compression` says; options.compression is not used.
    // Throws std::invalid_argument for a block the format cannot hold.
    void WriteStoredBlock(std::span<const std::uint8_t> stored, Compression compression, BlockOptions options = {});
    // An uncompressed block of `size` zero bytes left as a hole.
    void WriteHoleBlock(std::size_t size, BlockOptions options = {});
    void WriteTapeMark();
    // A SIMH single-word marker: the erase gap 0xFFFFFFFE, the end-of-medium
    // marker 0xFFFFFFFF, a class E or F marker. Throws std::invalid_argument
    // for any other format or word.
    void WriteMarker(std::uint32_t word);

    // The previous-length field the next chunk header gets.
    [[nodiscard]] std::uint16_t NextPrevLen() const;
    // Appends length bytes of the file open as fd from offset: whole chunks
    // exactly as this writer would write them (the caller checked their
    // headers against NextPrevLen and the format), `chunks` of them holding
    // `blocks` blocks, the last chunk's data length lastLen. The kernel
    // copies them where it can: a copy of an image's runs of plain blocks
    // costs what cp costs.
    void CopyChunks(int fd, std::int64_t offset, std::uint64_t length, std::uint64_t chunks, std::uint64_t blocks,
                    std::uint16_t lastLen);

    // Flushes, fixes the file's size (a hole at the end still counts) and
    // closes. Called by the destructor when forgotten; throws there never.
    void Finish();

    [[nodiscard]] std::uint64_t BytesWritten() const;
    [[nodiscard]] std::uint64_t ChunkCount() const;
    [[nodiscard]] std::uint64_t BlockCount() const { return m_blocks; }

private:
    Format m_format;
    std::size_t m_maxChunk;
    int m_zlibLevel;
    std::unique_ptr<FileSink> m_sink;
    std::unique_ptr<ChunkEncoder> m_encoder;
    std::unique_ptr<BlockCompressor> m_compressor;
    // The last compressed block: its contents, how and what was stored.
    std::vector<std::uint8_t> m_lastData;
    Compression m_lastCompression = Compression::None;
    std::vector<std::uint8_t> m_lastStored;
    std::uint64_t m_blocks = 0;
};

}  // namespace tapewrite
