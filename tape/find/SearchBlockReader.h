#pragma once
// Block bytes for a search that walks many blocks: the bytes of plain
// uncompressed single-chunk blocks are searched where they lie in a large
// piece of the image read at once, so that walking millions of small blocks
// costs neither a read nor a copy per block; every other block comes from
// the document's GetBlockData (joined, decompressed), falling back to its
// stored bytes when it cannot be decoded, as the block list loads blocks.

#include <cstdint>
#include <memory>

class COrdavisDoc;

struct CBlockBytes {
    const std::uint8_t* data = nullptr;
    std::uint64_t length = 0;
};

class CSearchBlockReader {
public:
    static constexpr std::size_t kPieceSize = 1 << 20;

    explicit CSearchBlockReader(COrdavisDoc& doc);
    CSearchBlockReader(const CSearchBlockReader&) = delete;
    CSearchBlockReader& operator=(const CSearchBlockReader&) = delete;

    // Whether chunk begins a block (a whole block or its first chunk).
    [[nodiscard]] bool IsBlock(std::int32_t chunk);
    // An uncompressed whole block of one chunk, in the index's packed form:
    // such a chunk lies right after the one before it.
    [[nodiscard]] bool IsPlain(std::int32_t chunk);
    [[nodiscard]] bool IsTapeMark(std::int32_t chunk);
    // The bytes of the block that begins at chunk; down tells which way the
    // walk goes, so that the next piece read holds the blocks to come. A
    // block that cannot be decoded gives its stored bytes and marks the
    // document damaged. Valid until the next call.
    [[nodiscard]] CBlockBytes Read(std::int32_t chunk, bool down);
    // Read for a chunk known to be plain (IsPlain); nothing when the image
    // holds less than the index says.
    [[nodiscard]] CBlockBytes ReadPlain(std::int32_t chunk, bool down);
    // How many chunks from chunk on are plain, at most limit of them.
    [[nodiscard]] std::int32_t PlainRun(std::int32_t chunk, std::int32_t limit);

private:
    [[nodiscard]] CBlockBytes ReadThroughDocument(std::int32_t chunk);

    COrdavisDoc& m_doc;
    std::unique_ptr<std::uint8_t[]> m_pPiece;
    std::int64_t m_nPieceStart = 0;
    std::uint64_t m_nPieceLen = 0;
    // The last plain block read and where its data lie: its neighbours'
    // data follow from the chain without rebuilding an index entry.
    std::int32_t m_nPlainChunk = -2;
    std::int64_t m_nPlainOffset = 0;
    std::int32_t m_nNextException = -1;  // first side-list chunk at or after m_nExceptionFrom
    std::int32_t m_nExceptionFrom = 0;
    // The block GetBlockData gave last: searching on in the same block (the
    // next match) does not read or decompress it again.
    std::int32_t m_nDocChunk = -1;
    CBlockBytes m_docBytes;
};
