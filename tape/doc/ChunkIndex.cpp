/*
 * Keeps a compact index of a tape image's chunk headers: for each chunk only its 16-bit current
 * length and a packed flags byte, plus a checkpoint of offset and file every kCheckpointInterval
 * chunks. A header whose packed form cannot rebuild it byte for byte, or which does not start
 * where the previous chunk's span ends, is kept whole in the exceptions list. One that rebuilds
 * but carries an unexpected previous length goes in a separate previous-length list. Get rebuilds
 * any entry by stepping forward from its cursor or the nearest checkpoint. Chunks must be appended
 * in tape order, because both lists are binary-searched by chunk number.
 */
#include "tape/doc/ChunkIndex.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "tape/format/AWS.h"
#include "tape/format/FKT.h"
#include "tape/format/SIMH.h"

namespace {

// Writes the low 16 bits of value as four uppercase hex digits, most significant first, with no
// terminator; for example, 0x1A2B gives the bytes "1A2B".
void PutHex4(std::uint8_t* out, unsigned value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = static_cast<std::uint8_t>(kDigits[(value >> 12) & 0xF]);
    out[1] = static_cast<std::uint8_t>(kDigits[(value >> 8) & 0xF]);
    out[2] = static_cast<std::uint8_t>(kDigits[(value >> 4) & 0xF]);
    out[3] = static_cast<std::uint8_t>(kDigits[value & 0xF]);
}

}  // namespace

// The cursor is cleared too, so Get cannot return an entry cached from the old contents. Zeroed
// chain state means a first chunk at offset 0 in file 0 counts as on the chain.
void CChunkIndex::Reset(const CTapeFormat& format)
{
    SetFormat(format);
    m_nCount = 0;
    m_curLens.Release();
    m_flags.Release();
    m_checkpoints.clear();
    m_exceptions.clear();
    m_prevLenChunks.Release();
    m_prevLenValues.Release();
    m_nPrevLens = 0;
    m_nNextOffset = 0;
    m_nNextFile = 0;
    m_nLastCurLen = 0;
    m_cursor = Cursor{};
}

// Writes chunk i's header into raw from its stored length and flags. FakeTape writes three hex
// fields: previous length, current length and their XOR, so prevLen 0x0010 with cur 0x0020 gives
// "0010", "0020" and "0030". Simh has no previous length and ignores prevLen.
void CChunkIndex::Rebuild(std::size_t i, std::uint16_t prevLen, std::uint8_t* raw) const
{
    const std::uint16_t cur = StoredCurLen(i);
    switch (m_eClass) {
    case EHeaderClass::FakeTape:
        PutHex4(raw, prevLen);
        PutHex4(raw + 4, cur);
        PutHex4(raw + 8, static_cast<unsigned>(prevLen ^ cur));
        return;
    case EHeaderClass::Simh: simh::PutEntry(raw, cur, StoredFlags(i)); return;
    case EHeaderClass::Aws: {
        const std::uint8_t packed = StoredFlags(i);
        AwsPutHeader(raw, cur, prevLen, AwsUnpackFlags1(packed), AwsUnpackFlags2(packed));
        return;
    }
    }
}

bool CChunkIndex::IsTapeMarkRaw(const std::uint8_t* raw) const
{
    switch (m_eClass) {
    case EHeaderClass::FakeTape: return CFKTChunkHdr::KindOf(raw) == ckTapeMark;
    case EHeaderClass::Simh: return CSimhChunkHdr::KindOf(raw) == ckTapeMark;
    case EHeaderClass::Aws: break;
    }
    return AwsIsTapeMark(raw);
}

// Returns false at kMaxChunks or on allocation failure, with m_nCount unchanged. The slot at i is
// written before the commit, but it only counts once m_nCount is incremented at the end.
bool CChunkIndex::AppendSlow(std::int64_t offset, const std::uint8_t* raw, std::int32_t file)
{
    if (m_nCount >= kMaxChunks)
        return false;
    const std::size_t i = m_nCount;
    if (!m_curLens.Reserve((i + 1) * sizeof(std::uint16_t)) || !m_flags.Reserve(i + 1))
        return false;

    std::uint16_t cur = 0;
    std::uint8_t packed = 0;
    switch (m_eClass) {
    case EHeaderClass::FakeTape: cur = CFKTChunkHdr(raw).CurLen(); break;
    case EHeaderClass::Simh:
        cur = simh::EntryLen(raw);
        packed = raw[2];
        break;
    case EHeaderClass::Aws:
        cur = AwsCurLen(raw);
        packed = AwsPackFlags(raw[4], raw[5]);
        break;
    }
    reinterpret_cast<std::uint16_t*>(m_curLens.Data())[i] = cur;
    m_flags.Data()[i] = packed;

    const std::size_t hdrSize = HdrSize();
    // Whether the packed form rebuilds the header, given its own previous
    // length; whether that length is the one the chain expects.
    bool exact = offset == m_nNextOffset && file == m_nNextFile;
    std::uint16_t prevLen = m_nLastCurLen;
    if (exact) {
        switch (m_eClass) {
        case EHeaderClass::Simh: {
            // No previous length: the chain's own is kept.
            std::uint8_t rebuilt[kMaxHdrSize];
            Rebuild(i, prevLen, rebuilt);
            exact = std::memcmp(rebuilt, raw, hdrSize) == 0;
            break;
        }
        case EHeaderClass::FakeTape: {
            // The previous length is taken from the header itself, so the comparison tests only
            // the hex digits and the XOR field.
            prevLen = CFKTChunkHdr(raw).PrevLen();
            std::uint8_t rebuilt[kMaxHdrSize];
            Rebuild(i, prevLen, rebuilt);
            exact = std::memcmp(rebuilt, raw, hdrSize) == 0;
            break;
        }
        case EHeaderClass::Aws:
            prevLen = AwsPrevLen(raw);
            // AWS is exact only if both flag bytes survive the pack and unpack round trip
            // unchanged.
            exact = raw[4] == AwsUnpackFlags1(packed) && raw[5] == AwsUnpackFlags2(packed);
            break;
        }
    }
    // An exact header whose previous length differs from the previous chunk's length needs a
    // previous-length entry. An exception keeps its raw bytes, so it never needs one.
    const bool oddPrevLen = exact && prevLen != m_nLastCurLen;
    // Nothing is kept of the chunk unless all of its parts are.
    const bool checkpoint = i % kCheckpointInterval == 0;
    try {
        if (checkpoint)
            m_checkpoints.push_back({offset, file});
        if (!exact) {
            Exception e{static_cast<std::int32_t>(i), file, offset, {}};
            std::memcpy(e.raw.data(), raw, hdrSize);
            m_exceptions.push_back(e);
        }
    } catch (const std::bad_alloc&) {
        // The checkpoint is popped only if this call pushed it. After the push the list holds i /
        // kCheckpointInterval + 1 entries, so a size larger than i / kCheckpointInterval marks
        // that case.
        if (checkpoint && m_checkpoints.size() > i / kCheckpointInterval)
            m_checkpoints.pop_back();
        return false;
    }
    // When oddPrevLen holds the chunk was exact, so no exception was pushed and only the
    // checkpoint needs undoing.
    if (oddPrevLen && !AddPrevLen(i, prevLen)) {
        if (checkpoint)
            m_checkpoints.pop_back();
        return false;
    }

    // These values form the chain the next appended chunk is compared against.
    m_nNextOffset = offset + SpanOf(raw, cur);
    m_nNextFile = file + (IsTapeMarkRaw(raw) ? 1 : 0);
    m_nLastCurLen = cur;
    ++m_nCount;
    return true;
}

// Removes the last chunk from every list, leaving the length and flag buffers as they are. The
// last chunk has at most one entry in each list, and it is at the end.
void CChunkIndex::PopBack()
{
    if (m_nCount == 0)
        return;
    --m_nCount;
    if (!m_exceptions.empty() && static_cast<std::size_t>(m_exceptions.back().chunk) == m_nCount)
        m_exceptions.pop_back();
    if (m_nPrevLens > 0 && static_cast<std::size_t>(PrevLenChunks()[m_nPrevLens - 1]) == m_nCount)
        --m_nPrevLens;
    // Chunks 0 to n-1 need ceil(n / K) checkpoints for an interval K; n = K + 1 keeps the ones at
    // chunks 0 and K.
    const std::size_t checkpoints = (m_nCount + kCheckpointInterval - 1) / kCheckpointInterval;
    if (m_checkpoints.size() > checkpoints)
        m_checkpoints.pop_back();
    // A cursor at or past the removed chunk would hand back an entry that no longer exists.
    if (m_cursor.at >= static_cast<std::int32_t>(m_nCount))
        m_cursor = Cursor{};
    if (m_nCount == 0) {
        m_nNextOffset = 0;
        m_nNextFile = 0;
        m_nLastCurLen = 0;
        return;
    }
    // The chain state is recomputed from the rebuilt new last entry, so a later append compares
    // against it.
    const CChunkEntry last = Get(static_cast<std::int32_t>(m_nCount - 1));
    m_nLastCurLen = StoredCurLen(m_nCount - 1);
    m_nNextOffset = last.m_nOffset + SpanOf(last.m_raw.data(), m_nLastCurLen);
    m_nNextFile = last.m_nFile + (IsTapeMarkRaw(last.m_raw.data()) ? 1 : 0);
}

// Appends to two parallel arrays, the chunk numbers and their values. Chunk numbers ascend because
// appends come in tape order. On allocation failure the list keeps its old count.
bool CChunkIndex::AddPrevLen(std::size_t chunk, std::uint16_t prevLen)
{
    const std::size_t n = m_nPrevLens;
    if (!m_prevLenChunks.Reserve((n + 1) * sizeof(std::int32_t)) ||
        !m_prevLenValues.Reserve((n + 1) * sizeof(std::uint16_t)))
        return false;
    reinterpret_cast<std::int32_t*>(m_prevLenChunks.Data())[n] = static_cast<std::int32_t>(chunk);
    reinterpret_cast<std::uint16_t*>(m_prevLenValues.Data())[n] = prevLen;
    m_nPrevLens = n + 1;
    return true;
}

// Gives the position of the first previous-length entry for a chunk at or after chunk, found by
// binary search.
std::size_t CChunkIndex::PrevLenFrom(std::size_t chunk) const
{
    const std::int32_t* first = PrevLenChunks();
    return static_cast<std::size_t>(std::lower_bound(first, first + m_nPrevLens, static_cast<std::int32_t>(chunk)) - first);
}

// Gives the chunk number of the first exception at or after chunk, or Count() when there is none.
std::int32_t CChunkIndex::NextExceptionFrom(std::int32_t chunk) const
{
    const auto it = std::lower_bound(m_exceptions.begin(), m_exceptions.end(), chunk,
                                     [](const Exception& e, std::int32_t c) { return e.chunk < c; });
    return it == m_exceptions.end() ? Count() : it->chunk;
}

// Gives the first index in from to limit that is not a plain whole block of nonzero length.
// Without packed flags it gives from, meaning the run is empty.
std::int32_t CChunkIndex::PlainWholeBlockRunEnd(std::int32_t from, std::int32_t limit) const
{
    if (!PacksFlags())
        return from;
    const std::uint8_t* flags = m_flags.Data();
    const std::uint16_t* lens = CurLens(0);
    auto i = static_cast<std::size_t>(from);
    const auto end = static_cast<std::size_t>(limit);
    // Whole groups first, with no early exit inside a group, so that the
    // compiler can test a group in a few vector operations.
    constexpr std::size_t kGroup = 64;
    // Each group of 64 ORs every test together before checking the result. The scan then finishes
    // one chunk at a time from the first group that failed.
    while (i + kGroup <= end) {
        unsigned odd = 0;
        for (std::size_t k = 0; k < kGroup; ++k)
            odd |= static_cast<unsigned>(flags[i + k] != kPackedPlainWholeBlock) | static_cast<unsigned>(lens[i + k] == 0);
        if (odd != 0)
            break;
        i += kGroup;
    }
    while (i < end && flags[i] == kPackedPlainWholeBlock && lens[i] != 0)
        ++i;
    return static_cast<std::int32_t>(i);
}

// Gives the first tapemark in from to limit, or limit when there is none. With packed flags the
// exception list is walked alongside the chunks: exceptions are judged from their raw bytes, all
// other chunks from the packed byte and a zero length.
std::int32_t CChunkIndex::NextTapeMarkFrom(std::int32_t from, std::int32_t limit) const
{
    if (!PacksFlags()) {
        for (std::int32_t i = from; i < limit; ++i)
            if (IsTapeMarkRaw(Get(i).m_raw.data()))
                return i;
        return limit;
    }
    // Outside the side list the packing keeps every flag bit, so the packed
    // byte of a tapemark's flags is that of no other header.
    constexpr std::uint8_t kPackedTapeMark = AwsPackFlags(FLAGS1_TAPEMARK, 0);
    const std::uint8_t* flags = m_flags.Data();
    const std::uint16_t* lens = CurLens(0);
    auto exception = std::lower_bound(m_exceptions.begin(), m_exceptions.end(), from,
                                      [](const Exception& e, std::int32_t c) { return e.chunk < c; });
    for (std::int32_t i = from; i < limit; ++i) {
        if (exception != m_exceptions.end() && exception->chunk == i) {
            if (IsTapeMarkRaw((exception++)->raw.data()))
                return i;
        } else if (flags[i] == kPackedTapeMark && lens[i] == 0) {
            return i;
        }
    }
    return limit;
}

// Gives the end of the run of chunks sharing from's packed flags byte. The run stops before the
// next exception, and is a run of one when flags are not packed or from is itself an exception.
std::int32_t CChunkIndex::SameFlagsRunEnd(std::int32_t from, std::int32_t limit) const
{
    if (!PacksFlags() || from + 1 >= limit || NextExceptionFrom(from) == from)
        return std::min(from + 1, limit);
    const std::int32_t end = std::min(limit, NextExceptionFrom(from + 1));
    const std::uint8_t* flags = m_flags.Data();
    const std::uint8_t want = flags[from];
    std::int32_t i = from + 1;
    while (i < end && flags[i] == want)
        ++i;
    return i;
}

// Stepping forward from the cursor is reused when it lies between i's checkpoint and i. Otherwise
// the walk restarts at checkpoint k: for i = 2K + 5 it begins at chunk 2K and steps five times.
CChunkEntry CChunkIndex::Get(std::int32_t i) const
{
    Cursor& c = m_cursor;
    if (c.at == i)
        return c.entry;
    const std::size_t k = static_cast<std::size_t>(i) / kCheckpointInterval * kCheckpointInterval;
    if (c.at < static_cast<std::int32_t>(k) || c.at > i) {
        // Start again from the checkpoint at or before i.
        const auto first = std::lower_bound(m_exceptions.begin(), m_exceptions.end(), static_cast<std::int32_t>(k),
                                            [](const Exception& e, std::int32_t chunk) { return e.chunk < chunk; });
        c.nextException = static_cast<std::size_t>(first - m_exceptions.begin());
        c.nextPrevLen = PrevLenFrom(k);
        c.at = static_cast<std::int32_t>(k);
        c.entry = CChunkEntry{};
        // An exception on the checkpoint chunk wins, because it holds that chunk's offset, file
        // and header whole.
        if (first != m_exceptions.end() && static_cast<std::size_t>(first->chunk) == k) {
            c.entry.m_nOffset = first->offset;
            c.entry.m_nFile = first->file;
            c.entry.m_raw = first->raw;
            ++c.nextException;
        } else {
            const Checkpoint& cp = m_checkpoints[k / kCheckpointInterval];
            c.entry.m_nOffset = cp.offset;
            c.entry.m_nFile = cp.file;
            // The checkpoint chunk's previous length is the previous chunk's stored length, unless
            // the previous-length list has an entry for it.
            Rebuild(k, PrevLenAt(k, k > 0 ? StoredCurLen(k - 1) : 0, c.nextPrevLen), c.entry.m_raw.data());
        }
    }
    while (c.at < i) {
        const std::size_t at = static_cast<std::size_t>(c.at);
        const std::size_t next = at + 1;
        if (c.nextException < m_exceptions.size() &&
            static_cast<std::size_t>(m_exceptions[c.nextException].chunk) == next) {
            const Exception& e = m_exceptions[c.nextException++];
            c.entry.m_nOffset = e.offset;
            c.entry.m_nFile = e.file;
            c.entry.m_raw = e.raw;
        } else {
            const std::uint16_t cur = StoredCurLen(at);
            // Each step adds the span of the current header to the offset, and moves to the next
            // file after a tapemark. It then rebuilds the next header with this chunk's length as
            // its previous length.
            c.entry.m_nOffset += SpanOf(c.entry.m_raw.data(), cur);
            c.entry.m_nFile += IsTapeMarkRaw(c.entry.m_raw.data()) ? 1 : 0;
            Rebuild(next, PrevLenAt(next, cur, c.nextPrevLen), c.entry.m_raw.data());
        }
        ++c.at;
    }
    return c.entry;
}

// Estimates the index's footprint. Length, flag and previous-length arrays are counted by used
// size rounded up to 4096-byte pages; the vectors are counted by capacity.
std::size_t CChunkIndex::MemoryBytes() const
{
    constexpr std::size_t kPage = 4096;
    const auto pages = [](std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; };
    return sizeof(*this) + pages(m_nCount * sizeof(std::uint16_t)) + pages(m_nCount) +
           m_checkpoints.capacity() * sizeof(Checkpoint) + m_exceptions.capacity() * sizeof(Exception) +
           pages(m_nPrevLens * sizeof(std::int32_t)) + pages(m_nPrevLens * sizeof(std::uint16_t));
}
