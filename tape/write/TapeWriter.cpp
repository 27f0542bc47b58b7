/*
 * Writes one output file: TapeWriter owns a FileSink, a ChunkEncoder for its format and a
 * BlockCompressor. Each write resolves the block's compression and chunk size and hands the stored
 * bytes to the encoder, which puts them into the sink. The writer passes no layout vector and
 * block and file numbers of 0. Block counts live here, while chunk counts and previous lengths
 * live in the encoder, so CopyChunks updates both after copying raw bytes.
 */
#include "tape/write/TapeWriter.h"

#include <algorithm>
#include <stdexcept>

#include "tape/write/BlockCompressor.h"
#include "tape/write/ChunkEncoder.h"
#include "tape/write/FileSink.h"

namespace tapewrite {

TapeWriter::TapeWriter(const std::string& path, Format format, std::size_t maxChunk, int zlibLevel)
    : m_format(format), m_maxChunk(maxChunk), m_zlibLevel(zlibLevel),
      m_sink(std::make_unique<FileSink>(path)), m_encoder(std::make_unique<ChunkEncoder>(format)),
      m_compressor(std::make_unique<BlockCompressor>())
{
    // The sink is built in the initializer list, so the file is already created or emptied when a
    // bad chunk size throws.
    if (maxChunk == 0 || maxChunk > kMaxChunkData)
        throw std::invalid_argument("chunk size must be 1..65535");
}

TapeWriter::~TapeWriter()
{
    // Finish does nothing once the sink is closed, so an earlier explicit Finish is not repeated.
    try {
        Finish();
    } catch (...) {
        // Nothing sensible to do in a destructor; call Finish() to see errors.
    }
}

void TapeWriter::WriteBlock(std::span<const std::uint8_t> data, BlockOptions options)
{
    const Compression compression = ResolveCompression(m_format, options.compression);
    const std::size_t maxChunk = options.maxChunk ? options.maxChunk : m_maxChunk;
    // Only this path and the hole path pass recordClass on; compressed and pre-stored blocks get
    // class 0.
    if (compression == Compression::None || compression == Compression::BtHw) {
        m_encoder->PutBlock(*m_sink, data.data(), data.size(), false, compression, maxChunk, options.spareFlag,
                            nullptr, 0, 0, options.oddPrevLen, options.recordClass);
    } else {
        // A run of equal blocks is compressed once: thousands of copies of a
        // block of megabytes of zeros would take minutes otherwise.
        const bool same = compression == m_lastCompression && data.size() == m_lastData.size() &&
                          std::equal(data.begin(), data.end(), m_lastData.begin());
        // The initial m_lastCompression of None never equals a compressing kind, so the first
        // compressed block is always compressed. The zlib level is fixed per writer, so it need
        // not be compared.
        if (!same) {
            m_lastStored = m_compressor->Store(data, compression, m_zlibLevel);
            m_lastData.assign(data.begin(), data.end());
            m_lastCompression = compression;
        }
        // The cached stored bytes are reused as they are for each identical block in a run.
        m_encoder->PutBlock(*m_sink, m_lastStored.data(), m_lastStored.size(), false, compression, maxChunk,
                            options.spareFlag, nullptr, 0, 0, options.oddPrevLen);
    }
    ++m_blocks;
}

void TapeWriter::WriteStoredBlock(std::span<const std::uint8_t> stored, Compression compression, BlockOptions options)
{
    const Compression resolved = ResolveCompression(m_format, compression);
    const std::size_t maxChunk = options.maxChunk ? options.maxChunk : m_maxChunk;
    // The block is written as given, with no compression done here; only its compression kind is
    // checked against the format.
    m_encoder->PutBlock(*m_sink, stored.data(), stored.size(), false, resolved, maxChunk, options.spareFlag, nullptr,
                        0, 0, options.oddPrevLen);
    ++m_blocks;
}

void TapeWriter::WriteHoleBlock(std::size_t size, BlockOptions options)
{
    // Default is not resolved here, so a hole in a HET image is still uncompressed.
    if (options.compression != Compression::Default && options.compression != Compression::None)
        throw std::invalid_argument("a hole block is never compressed");
    const std::size_t maxChunk = options.maxChunk ? options.maxChunk : m_maxChunk;
    m_encoder->PutBlock(*m_sink, nullptr, size, true, Compression::None, maxChunk, options.spareFlag, nullptr, 0, 0,
                        options.oddPrevLen, options.recordClass);
    ++m_blocks;
}

void TapeWriter::WriteTapeMark() { m_encoder->PutTapeMark(*m_sink, nullptr, 0); }

void TapeWriter::WriteMarker(std::uint32_t word) { m_encoder->PutMarker(*m_sink, word); }

std::uint16_t TapeWriter::NextPrevLen() const { return m_encoder->NextPrevLen(); }

void TapeWriter::CopyChunks(int fd, std::int64_t offset, std::uint64_t length, std::uint64_t chunks,
                            std::uint64_t blocks, std::uint16_t lastLen)
{
    // Raw bytes bypass the encoder, so the encoder's count and previous length are set afterwards.
    // lastLen becomes the next header's previous length.
    m_sink->PutFrom(fd, offset, length);
    m_encoder->CountCopied(chunks, lastLen);
    m_blocks += blocks;
}

void TapeWriter::Finish()
{
    // Close flushes the buffer and sets the size, so a trailing hole counts toward the file.
    if (m_sink->IsOpen())
        m_sink->Close();
}

std::uint64_t TapeWriter::BytesWritten() const { return m_sink->Position(); }

std::uint64_t TapeWriter::ChunkCount() const { return m_encoder->ChunkCount(); }

}  // namespace tapewrite
