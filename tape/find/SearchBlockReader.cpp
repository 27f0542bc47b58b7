/*
 * Serves block bytes to a search that walks rows. IsPlain keeps the next exception (side-list
 * chunk) cached, so runs of queries do not search the index each time. ReadPlain finds a plain
 * chunk's data from its neighbour's offset and takes it from a 1 MiB piece of the image, reading a
 * new piece only when the block is not wholly inside. Every other block comes through
 * GetBlockData, and its last result is kept so the next search in the same block reuses it.
 */
#include "tape/find/SearchBlockReader.h"

#include <algorithm>

#include "tape/doc/OrdavisDoc.h"
#include "tape/format/ChunkHdr.h"

CSearchBlockReader::CSearchBlockReader(COrdavisDoc& doc) : m_doc(doc) {}

bool CSearchBlockReader::IsPlain(std::int32_t chunk)
{
    const CChunkIndex& index = m_doc.GetChunkIndex();
    if (chunk < 0 || chunk >= index.Count())
        return false;
    // The cached exception holds for any chunk from m_nExceptionFrom up to it; it is looked up
    // again only for a chunk before that range, past it, or when none is cached.
    if (chunk < m_nExceptionFrom || m_nNextException < 0 || chunk > m_nNextException) {
        m_nExceptionFrom = chunk;
        m_nNextException = index.NextExceptionFrom(chunk);
    }
    // A chunk on the side list is not plain, whatever the packed index says.
    return chunk != m_nNextException && index.IsPlainWholeBlock(chunk);
}

bool CSearchBlockReader::IsBlock(std::int32_t chunk)
{
    if (chunk < 0 || chunk >= m_doc.GetChunkCount())
        return false;
    if (IsPlain(chunk))
        return true;
    const int kind = m_doc.GetChunk(chunk)->ChunkKind();
    return kind == ckWholeBlock || kind == ckBlockBegin;
}

bool CSearchBlockReader::IsTapeMark(std::int32_t chunk)
{
    // A plain chunk is a whole block, so it cannot be a tapemark and GetChunk is not needed.
    if (chunk < 0 || chunk >= m_doc.GetChunkCount() || IsPlain(chunk))
        return false;
    return m_doc.GetChunk(chunk)->ChunkKind() == ckTapeMark;
}

std::int32_t CSearchBlockReader::PlainRun(std::int32_t chunk, std::int32_t limit)
{
    const CChunkIndex& index = m_doc.GetChunkIndex();
    if (limit <= 0 || !IsPlain(chunk))
        return 0;
    // IsPlain left the first side-list chunk from chunk on in m_nNextException.
    const std::int32_t end = std::min({m_nNextException, index.Count(), chunk + limit});
    return index.PlainWholeBlockRunEnd(chunk, end) - chunk;
}

CBlockBytes CSearchBlockReader::Read(std::int32_t chunk, bool down)
{
    if (chunk < 0 || chunk >= m_doc.GetChunkCount())
        return {};
    if (IsPlain(chunk)) {
        const CBlockBytes bytes = ReadPlain(chunk, down);
        if (bytes.data != nullptr)
            return bytes;
    }
    // A plain block the image is too short for falls through to the document here.
    if (chunk == m_nDocChunk)
        return m_docBytes;
    return ReadThroughDocument(chunk);
}

CBlockBytes CSearchBlockReader::ReadPlain(std::int32_t chunk, bool down)
{
    const CChunkIndex& index = m_doc.GetChunkIndex();
    const auto hdrSize = static_cast<std::int64_t>(index.HdrSize());
    const std::uint64_t length = index.CurLen(chunk);
    // Both are plain: the later one begins where the earlier one ends.
    std::int64_t offset = 0;
    // Offsets chain from the last plain block. Example: data at 1000 with length 80 and a 16-byte
    // header put the next chunk's data at 1096, and a previous chunk of length 80 at 904.
    if (chunk == m_nPlainChunk + 1)
        offset = m_nPlainOffset + index.CurLen(m_nPlainChunk) + hdrSize;
    else if (chunk == m_nPlainChunk - 1)
        offset = m_nPlainOffset - hdrSize - static_cast<std::int64_t>(length);
    else
        offset = index.Get(chunk).m_nOffset + hdrSize;
    // Recorded before the read, so the chain goes on from this chunk even if the read fails.
    m_nPlainChunk = chunk;
    m_nPlainOffset = offset;
    const bool inPiece = offset >= m_nPieceStart &&
                         static_cast<std::uint64_t>(offset - m_nPieceStart) + length <= m_nPieceLen;
    if (!inPiece) {
        if (!m_pPiece)
            m_pPiece.reset(new (std::nothrow) std::uint8_t[kPieceSize]);
        if (!m_pPiece)
            return {};
        // Walking up, the piece ends with this block and holds those before.
        const std::int64_t start =
            down ? offset : std::max<std::int64_t>(0, offset + static_cast<std::int64_t>(length) - kPieceSize);
        std::size_t got = 0;
        // Zeroed first so a failed read leaves no stale piece that a later block could be taken
        // from.
        m_nPieceLen = 0;
        if (!m_doc.ReadImage(start, m_pPiece.get(), kPieceSize, &got))
            return {};
        m_nPieceStart = start;
        m_nPieceLen = got;
        if (static_cast<std::uint64_t>(offset - start) + length > got)
            return {};  // a short image: the document's read tells what there is
    }
    return {m_pPiece.get() + (offset - m_nPieceStart), length};
}

CBlockBytes CSearchBlockReader::ReadThroughDocument(std::int32_t chunk)
{
    const std::uint8_t* raw = nullptr;
    const std::uint8_t* data = nullptr;
    std::uint32_t rawLen = 0;
    std::uint32_t dataLen = 0;
    CBlockBytes bytes;
    if (m_doc.GetBlockData(chunk, raw, rawLen, data, dataLen)) {
        bytes = {data, dataLen};
    } else {
        // SetErrors marks the document damaged; the stored bytes, if any, are then searched.
        m_doc.SetErrors();
        // The undecoded bytes are still worth searching.
        if (raw != nullptr && rawLen > 0)
            bytes = {raw, rawLen};
    }
    // An empty result is cached too, so searching on in the same block does not decode it again.
    m_nDocChunk = chunk;
    m_docBytes = bytes;
    return bytes;
}
