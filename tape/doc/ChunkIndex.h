#pragma once
// The chunk index of an open tape image, kept compact: millions of chunks must
// fit without one heap object per chunk. Per chunk it stores the current
// length and the flag bytes packed into 3 bytes in two flat arrays; everything
// else follows from the chain: the offset of a chunk is the end of the one
// before, its file number grows after each tapemark, and its previous length
// is the current length of the chunk before (0 for the first). A chunk whose
// only odd field is its previous length keeps that length in a packed side
// list of 6 bytes per chunk: an image whose every previous length is wrong
// must cost no more than a few bytes a chunk either. A chunk that breaks
// another rule, or whose header cannot be rebuilt byte for byte from the
// packed form, keeps its whole entry in a side list. A checkpoint of
// offset and file number every kCheckpointInterval chunks bounds the work of
// random access; sequential access costs a few operations per chunk.
//
// The two arrays live in anonymous memory mappings that grow in place, asked
// for huge pages (tape/doc/MappedBuffer.h).

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tape/doc/MappedBuffer.h"
#include "tape/format/AWS.h"
#include "tape/format/SIMH.h"
#include "tape/format/TapeFormats.h"

// One chunk as the index gives it out: a plain value, no heap.
struct CChunkEntry {
    std::int64_t m_nOffset = 0;
    std::int32_t m_nFile = 0;
    std::array<std::uint8_t, kMaxHdrSize> m_raw{};  // header image; the format's hdrSize bytes used
};

class CChunkIndex {
public:
    static constexpr std::size_t kCheckpointInterval = 128;
    // Chunk numbers are 32-bit.
    static constexpr std::size_t kMaxChunks = INT32_MAX;

    explicit CChunkIndex(const CTapeFormat& format = kAwsTapeFormat) { SetFormat(format); }
    // The format named by the old two-way choice (FakeTape or AWSTAPE).
    explicit CChunkIndex(bool isFakeTape) : CChunkIndex(TapeFormatOf(isFakeTape)) {}
    CChunkIndex(const CChunkIndex&) = delete;
    CChunkIndex& operator=(const CChunkIndex&) = delete;
    CChunkIndex(CChunkIndex&&) noexcept = default;
    CChunkIndex& operator=(CChunkIndex&&) noexcept = default;

    // Empties the index and sets the header format of the entries to come.
    void Reset(const CTapeFormat& format);

    [[nodiscard]] const CTapeFormat& Format() const { return *m_pFormat; }
    [[nodiscard]] std::size_t HdrSize() const { return m_nHdrSize; }
    // Whether the packed flags tell each chunk's kind, so that runs of plain
    // whole blocks and tapemarks are found in the packed arrays: formats
    // whose headers carry flag bytes.
    [[nodiscard]] bool PacksFlags() const { return m_eClass == EHeaderClass::Aws; }
    [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(m_nCount); }
    [[nodiscard]] bool Empty() const { return m_nCount == 0; }

    // Appends a chunk: header image raw (HdrSize() bytes), its offset and
    // physical file number. False (nothing appended) when the index already
    // holds the most chunks a 32-bit chunk number can reach.
    [[nodiscard]] bool Append(std::int64_t offset, const std::uint8_t* raw, std::int32_t file)
    {
        // The scan appends millions of chunks, nearly all AWSTAPE data chunks
        // that follow the chain: where the chunk lies and its previous length
        // are the ones the chain predicts, its flags pack without loss and it
        // is no tapemark, so the file number stays. Those are stored here
        // without a call; the rest, the first chunk of each checkpoint and a
        // chunk that needs the arrays to grow go through AppendSlow.
        const std::size_t i = m_nCount;
        if (m_eClass == EHeaderClass::Aws && i < kMaxChunks && offset == m_nNextOffset && file == m_nNextFile && i % kCheckpointInterval != 0 &&
            (i + 1) * sizeof(std::uint16_t) <= m_curLens.Capacity() && i < m_flags.Capacity() &&
            AwsPrevLen(raw) == m_nLastCurLen && AwsHasDataFlagsOnly(raw[4], raw[5])) {
            const std::uint16_t cur = AwsCurLen(raw);
            reinterpret_cast<std::uint16_t*>(m_curLens.Data())[i] = cur;
            m_flags.Data()[i] = AwsPackFlags(raw[4], raw[5]);
            m_nNextOffset = offset + static_cast<std::int64_t>(CAWSChunkHdr::kSize) + cur;
            m_nLastCurLen = cur;
            m_nCount = i + 1;
            return true;
        }
        return AppendSlow(offset, raw, file);
    }
    // Removes the last chunk; nothing when empty.
    void PopBack();

    // Entry i, 0 <= i < Count(). Consecutive or repeated requests are cheap.
    // Keeps a walking position inside, so one index is used by one thread.
    [[nodiscard]] CChunkEntry Get(std::int32_t i) const;

    // Current length of chunk i without rebuilding the whole entry.
    [[nodiscard]] std::uint16_t CurLen(std::int32_t i) const { return StoredCurLen(static_cast<std::size_t>(i)); }

    // For passes over every chunk in order, without rebuilding entries: the
    // first chunk from chunk on that keeps its whole entry in the side list,
    // or Count() when none does.
    [[nodiscard]] std::int32_t NextExceptionFrom(std::int32_t chunk) const;
    // Whether chunk i, when it is not in the side list (NextExceptionFrom),
    // is an AWSTAPE whole block with data and no compression and no other
    // flag: its size is CurLen(i).
    [[nodiscard]] bool IsPlainWholeBlock(std::int32_t i) const
    {
        return m_eClass == EHeaderClass::Aws && StoredFlags(static_cast<std::size_t>(i)) == kPackedPlainWholeBlock &&
               StoredCurLen(static_cast<std::size_t>(i)) != 0;
    }

    // The first chunk from chunk from on, and before limit, that is not a
    // plain whole block in the sense of IsPlainWholeBlock; limit when there
    // is none. The chunks from from to limit must not be in the side list.
    // Runs of millions of small blocks are taken whole this way.
    [[nodiscard]] std::int32_t PlainWholeBlockRunEnd(std::int32_t from, std::int32_t limit) const;
    // The first chunk from from on, before limit, that is a tapemark; limit
    // when there is none. Reads the packed flags rather than rebuilding
    // each entry.
    [[nodiscard]] std::int32_t NextTapeMarkFrom(std::int32_t from, std::int32_t limit) const;
    // The first chunk after from, and before limit, that is in the side list
    // or whose flags differ from those of chunk from; limit when there is
    // none, from + 1 when chunk from is in the side list or the image is
    // FakeTape. The chunks before it after from lie one after another: each
    // begins where the one before it ends.
    [[nodiscard]] std::int32_t SameFlagsRunEnd(std::int32_t from, std::int32_t limit) const;
    // The stored current lengths from chunk i on (Count() - i of them), for
    // passes that copy them in runs.
    [[nodiscard]] const std::uint16_t* CurLens(std::int32_t i) const
    {
        return reinterpret_cast<const std::uint16_t*>(m_curLens.Data()) + i;
    }

    // Bytes of memory the index has filled (entries, checkpoints, side list),
    // for reports of its footprint; address space reserved beyond the entries
    // in use costs no memory and is not counted.
    [[nodiscard]] std::size_t MemoryBytes() const;
    // How many chunks keep their whole entry in the side list.
    [[nodiscard]] std::size_t ExceptionCount() const { return m_exceptions.size(); }
    // How many chunks keep a previous length the chain does not predict in
    // the packed previous-length list.
    [[nodiscard]] std::size_t PrevLenCount() const { return m_nPrevLens; }

private:
    struct Checkpoint {
        std::int64_t offset;
        std::int32_t file;
    };
    struct Exception {
        std::int32_t chunk;
        std::int32_t file;
        std::int64_t offset;
        std::array<std::uint8_t, kMaxHdrSize> raw;
    };
    // Where the last walk through the index stopped, so that the next
    // request for the same or a later chunk goes on from there: the chunk
    // number reached (at) and its entry, and the first entries of the two
    // side lists that lie beyond it.
    struct Cursor {
        std::int32_t at = -1;
        CChunkEntry entry;
        std::size_t nextException = 0;
        std::size_t nextPrevLen = 0;
    };

    static constexpr std::uint8_t kPackedPlainWholeBlock = AwsPackFlags(FLAGS1_WHOLE_BLOCK, 0);

    [[nodiscard]] bool AppendSlow(std::int64_t offset, const std::uint8_t* raw, std::int32_t file);
    [[nodiscard]] std::uint16_t StoredCurLen(std::size_t i) const
    {
        return reinterpret_cast<const std::uint16_t*>(m_curLens.Data())[i];
    }
    [[nodiscard]] std::uint8_t StoredFlags(std::size_t i) const { return m_flags.Data()[i]; }
    [[nodiscard]] const std::int32_t* PrevLenChunks() const
    {
        return reinterpret_cast<const std::int32_t*>(m_prevLenChunks.Data());
    }
    [[nodiscard]] const std::uint16_t* PrevLenValues() const
    {
        return reinterpret_cast<const std::uint16_t*>(m_prevLenValues.Data());
    }
    // The first entry of the previous-length list from chunk on.
    [[nodiscard]] std::size_t PrevLenFrom(std::size_t chunk) const;
    // Adds chunk's unexpected previous length; false when out of memory.
    [[nodiscard]] bool AddPrevLen(std::size_t chunk, std::uint16_t prevLen);
    // The previous length chunk i was appended with. Entry at of the
    // previous-length list is the first one not yet passed: when it belongs
    // to chunk i, its length is the answer and at moves past it; otherwise
    // chunk i followed the chain and its previous length is prevCur, the
    // current length of chunk i - 1.
    [[nodiscard]] std::uint16_t PrevLenAt(std::size_t i, std::uint16_t prevCur, std::size_t& at) const
    {
        if (at < m_nPrevLens && static_cast<std::size_t>(PrevLenChunks()[at]) == i)
            return PrevLenValues()[at++];
        return prevCur;
    }
    // From the offset of a chunk with header image raw and current length
    // cur to the offset of the next: the header and the data, and for SIMH
    // the length words and the pad byte the entry's flags say go with it.
    [[nodiscard]] std::int64_t SpanOf(const std::uint8_t* raw, std::uint16_t cur) const
    {
        if (m_eClass == EHeaderClass::Simh)
            return simh::SpanOf(raw[2], cur);
        return static_cast<std::int64_t>(m_nHdrSize) + cur;
    }
    // Header image rebuilt from the packed form of chunk i, given the current
    // length of the chunk before it.
    void Rebuild(std::size_t i, std::uint16_t prevLen, std::uint8_t* raw) const;
    [[nodiscard]] bool IsTapeMarkRaw(const std::uint8_t* raw) const;

    void SetFormat(const CTapeFormat& format)
    {
        m_pFormat = &format;
        m_eClass = format.headerClass;
        m_nHdrSize = format.hdrSize;
    }

    // The format of the entries, and what the per-chunk paths ask of it.
    const CTapeFormat* m_pFormat = &kAwsTapeFormat;
    EHeaderClass m_eClass = EHeaderClass::Aws;
    std::uint8_t m_nHdrSize = kAwsTapeFormat.hdrSize;
    std::size_t m_nCount = 0;
    CMappedBuffer m_curLens;  // 16-bit current length per chunk
    CMappedBuffer m_flags;    // packed flag bytes per chunk (AWSTAPE)
    std::vector<Checkpoint> m_checkpoints;
    std::vector<Exception> m_exceptions;  // ascending chunk numbers
    // Chunks (ascending) that follow the chain but for their previous
    // length, and those lengths: two parallel arrays of m_nPrevLens entries.
    CMappedBuffer m_prevLenChunks;
    CMappedBuffer m_prevLenValues;
    std::size_t m_nPrevLens = 0;
    // Offset and file number the next appended chunk follows the chain with,
    // and the current length of the last chunk.
    std::int64_t m_nNextOffset = 0;
    std::int32_t m_nNextFile = 0;
    std::uint16_t m_nLastCurLen = 0;
    mutable Cursor m_cursor;
};
