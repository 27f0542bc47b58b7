#pragma once
// Streams a tape image straight to a file, for images too big to build in
// memory: output is buffered, and zero blocks of Fill::Hole are skipped with a
// seek so the file stays sparse.
//
//   tapebuild::TapeWriter out(path, tapebuild::Format::Aws);
//   for (...) out.WriteBlock(record);        // 80-byte blocks, ~12 M per GiB
//   out.WriteTapeMark();
//   out.Finish();

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tests/builder/TapeFormat.h"
#include "tests/builder/TapePlan.h"

namespace tapebuild {

class BlockCompressor;
class ChunkEncoder;
class FileSink;

class TapeWriter {
public:
    // Creates (truncates) the file; throws std::runtime_error.
    TapeWriter(const std::string& path, Format format, std::size_t maxChunk = kMaxChunkData,
               Charset charset = Charset::Ebcdic, int zlibLevel = -1);
    ~TapeWriter();
    TapeWriter(const TapeWriter&) = delete;
    TapeWriter& operator=(const TapeWriter&) = delete;

    // A block with these logical contents, stored as `compression` asks.
    void WriteBlock(std::span<const std::uint8_t> data, BlockOptions options = {});
    // A generated block as described; Fill::Hole leaves the data as a hole.
    void WriteBlock(const BlockPlan& block);
    // An uncompressed block of `size` zero bytes left as a hole.
    void WriteHoleBlock(std::size_t size, BlockOptions options = {});
    void WriteTapeMark();
    // Every item of the plan, in order.
    void Write(const TapePlan& plan);

    // Flushes, fixes the file's size (a hole at the end still counts) and
    // closes. Called by the destructor when forgotten; throws there never.
    void Finish();

    [[nodiscard]] std::uint64_t BytesWritten() const;
    [[nodiscard]] std::uint64_t ChunkCount() const;
    [[nodiscard]] std::uint64_t BlockCount() const { return m_blocks; }

private:
    Format m_format;
    std::size_t m_maxChunk;
    Charset m_charset;
    int m_zlibLevel;
    std::unique_ptr<FileSink> m_sink;
    std::unique_ptr<ChunkEncoder> m_encoder;
    std::unique_ptr<BlockCompressor> m_compressor;
    std::vector<std::uint8_t> m_scratch;
    // The last compressed block: its contents, how and what was stored.
    std::vector<std::uint8_t> m_lastData;
    Compression m_lastCompression = Compression::None;
    std::vector<std::uint8_t> m_lastStored;
    std::uint64_t m_blocks = 0;
};

// Streams a whole description to `path`; gives the image size.
std::uint64_t WritePlan(const TapePlan& plan, const std::string& path);

}  // namespace tapebuild
