#include "tape/salvage/SalvageWalk.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "tape/salvage/ChainObject.h"
#include "tape/salvage/ImageBytes.h"

namespace {

// Headers in a row that make a run.
constexpr int kRunLength = 3;
// The most objects a SIMH run may pass before its third record: tapemarks
// and gap markers between records.
constexpr int kMaxRunSteps = 256;
// The listener hears where the walk is after this many objects, and the
// search after this many offsets.
constexpr std::uint32_t kPollObjects = 1024;
constexpr std::int64_t kPollOffsets = std::int64_t{1} << 20;

// What counts towards a run: a SIMH record (it proves itself), or any chunk
// or tapemark of the others (each linked to the one before).
bool CountsInRun(EHeaderClass headerClass, const CChainObject& object)
{
    return headerClass == EHeaderClass::Simh ? object.piece == EPiece::Whole : IsTapeObject(object.piece);
}

bool StartsRun(EHeaderClass headerClass, const CChainObject& object)
{
    if (object.cut || !IsTapeObject(object.piece))
        return false;
    // A SIMH tapemark is four zero bytes with nothing to link it: data that
    // ends in zeros would read as tapemarks.
    return headerClass != EHeaderClass::Simh || object.piece == EPiece::Whole;
}

// Whether the headers from first on agree for a run. Tapemarks count (each
// links to the chunk before it), but a run of three must hold a block's
// chunk: a field of '0' characters reads as a row of FakeTape tapemarks.
bool RunFrom(CImageBytes& bytes, EHeaderClass headerClass, const CChainObject& first)
{
    int count = CountsInRun(headerClass, first) ? 1 : 0;
    bool sawBlock = first.piece != EPiece::TapeMark;
    CChainObject current = first;
    for (int step = 0; step < kMaxRunSteps; ++step) {
        // A shorter run that ends exactly at the end of the file will do.
        // A lone tapemark there must be the second of the two that end a
        // tape (its previous length 0): other bytes may happen to read as one.
        if ((count >= kRunLength && sawBlock) ||
            (current.end == bytes.Size() && (sawBlock || step > 0 || current.prevLen == 0u)))
            return true;
        const std::optional<CChainObject> next = ChainObjectAt(bytes, headerClass, current.end, true);
        if (!next || next->cut)
            return false;
        if (next->piece == EPiece::EndOfMedium)
            return true;
        if (!LinksTo(current, *next))
            return false;
        count += CountsInRun(headerClass, *next) ? 1 : 0;
        sawBlock = sawBlock || (IsTapeObject(next->piece) && next->piece != EPiece::TapeMark);
        current = *next;
    }
    return false;
}

class CWalk {
public:
    CWalk(CImageBytes& bytes, EHeaderClass headerClass, std::size_t maxBlock, CSalvageListener& listener,
          std::int64_t* where)
        : m_bytes(bytes), m_class(headerClass), m_hdrSize(TapeFormatOf(headerClass).hdrSize), m_maxBlock(maxBlock),
          m_listener(listener), m_where(where)
    {
    }

    ESalvageEnd Run();

private:
    // What is held ends whole (a block's last chunk, or a tapemark).
    [[nodiscard]] bool Complete() const
    {
        return !m_unproven.empty() &&
               (EndsBlock(m_unproven.back().piece) || m_unproven.back().piece == EPiece::TapeMark);
    }
    ESalvageEnd HandOn();
    // Holds a block's chunk or a tapemark until something proves it.
    ESalvageEnd Hold(const CChainObject& object);
    // The chain breaks at pos, where there is no header that may follow, or
    // `there`. Decides what becomes of what is held, finds where the chain
    // resumes and sets pos there.
    ESalvageEnd Break(std::int64_t& pos, const std::optional<CChainObject>& there);
    // A gap from offset to end, merged with the one not yet handed on.
    void AddGap(std::int64_t offset, std::int64_t end);
    bool FlushGap();
    ESalvageEnd Fail(ESalvageEnd end) { return m_bytes.Failed() ? ESalvageEnd::ReadError : end; }

    CImageBytes& m_bytes;
    const EHeaderClass m_class;
    const std::size_t m_hdrSize;
    const std::size_t m_maxBlock;
    CSalvageListener& m_listener;
    std::int64_t* m_where;

    // The chunks of the block being read, or a tapemark (SIMH: tapemarks),
    // not yet proven.
    std::vector<CChainObject> m_unproven;
    std::size_t m_unprovenBytes = 0;
    // The object before, whose successor must follow it in order; none at
    // the start and where the chain resumed.
    std::optional<CChainObject> m_prev;
    // The chunks of a block whose start a gap took are passed over.
    bool m_inOrphan = false;
    std::optional<CSalvageGap> m_gap;
};

ESalvageEnd CWalk::HandOn()
{
    // Tapemarks first (SIMH may hold several), then a block's chunks.
    std::size_t next = 0;
    for (; next < m_unproven.size() && m_unproven[next].piece == EPiece::TapeMark; ++next) {
        if (!m_listener.TapeMark(m_unproven[next]))
            return ESalvageEnd::Stopped;
    }
    if (next < m_unproven.size()) {
        CSalvageBlock block;
        block.chunks = std::span<const CChainObject>(m_unproven).subspan(next);
        block.storedSize = m_unprovenBytes;
        if (!m_listener.Block(block))
            return Fail(ESalvageEnd::Stopped);
    }
    m_unproven.clear();
    m_unprovenBytes = 0;
    return ESalvageEnd::Done;
}

ESalvageEnd CWalk::Hold(const CChainObject& object)
{
    m_unprovenBytes += object.dataLen;
    if (m_unprovenBytes > m_maxBlock) {
        if (m_where != nullptr)
            *m_where = m_unproven.empty() || m_unproven.back().piece == EPiece::TapeMark ? object.offset
                                                                                        : m_unproven.front().offset;
        return ESalvageEnd::BlockTooLong;
    }
    m_unproven.push_back(object);
    return ESalvageEnd::Done;
}

void CWalk::AddGap(std::int64_t offset, std::int64_t end)
{
    if (!m_gap) {
        m_gap = CSalvageGap{};
        m_gap->offset = offset;
    }
    m_gap->bytes = end - m_gap->offset;
    m_gap->toEnd = end >= m_bytes.Size();
}

bool CWalk::FlushGap()
{
    if (!m_gap)
        return true;
    const CSalvageGap gap = *m_gap;
    m_gap.reset();
    return m_listener.Gap(gap);
}

ESalvageEnd CWalk::Break(std::int64_t& pos, const std::optional<CChainObject>& there)
{
    const std::int64_t size = m_bytes.Size();
    const std::optional<CChainObject> held =
        m_unproven.empty() ? std::nullopt : std::optional<CChainObject>(m_unproven.back());
    // The chunks held lie before what is damaged; where the chain resumes is
    // looked for from the first byte they may not own.
    const std::int64_t from = held ? held->dataOffset : pos;
    const std::int64_t resume = FindChainRun(m_bytes, m_class, from, &m_listener);
    if (resume < 0)
        return Fail(ESalvageEnd::Stopped);

    // The run's first header names the length of the chunk before it.
    const std::optional<CChainObject> first =
        resume < size ? ChainObjectAt(m_bytes, m_class, resume, true) : std::nullopt;
    const std::optional<std::int64_t> chunkBefore =
        first && first->prevLen
            ? std::optional<std::int64_t>(resume - static_cast<std::int64_t>(m_hdrSize) -
                                          static_cast<std::int64_t>(*first->prevLen))
            : std::nullopt;
    bool proven = false;
    if (held && Complete()) {
        if (resume == pos) {
            proven = true;
        } else if (resume < size) {
            // Where the chunk before the run began is where the held one
            // must end.
            proven = chunkBefore == pos;
        } else {
            // No run after it: the copy stopped inside the next header, or
            // inside the data of a valid header that follows it.
            proven = size - pos < static_cast<std::int64_t>(m_hdrSize) ||
                     (there && there->cut && LinksTo(*held, *there));
        }
    }
    std::int64_t gapStart = pos;
    std::uint64_t blocksLost = 0;
    std::uint64_t tapeMarksLost = 0;
    if (proven) {
        if (const ESalvageEnd end = HandOn(); end != ESalvageEnd::Done)
            return end;
    } else if (held) {
        gapStart = m_unproven.front().offset;
        for (const CChainObject& object : m_unproven)
            tapeMarksLost += object.piece == EPiece::TapeMark ? 1 : 0;
        blocksLost += held->piece == EPiece::TapeMark ? 0 : 1;
        m_unproven.clear();
        m_unprovenBytes = 0;
    }
    // The chunk before the run, whose header the damage took, is lost too
    // where it lay after the break: a tapemark where it had no data, else a
    // block (counted with the run where the run begins inside that block).
    if (chunkBefore && *chunkBefore >= pos && first->piece != EPiece::Middle && first->piece != EPiece::End)
        ++(*first->prevLen == 0 ? tapeMarksLost : blocksLost);
    // A block whose valid header the end of the file cut is lost with it.
    if (there && there->cut && resume == size && StartsBlock(there->piece))
        ++blocksLost;
    if (resume > gapStart || blocksLost + tapeMarksLost > 0) {
        AddGap(gapStart, resume);
        m_gap->blocksLost += blocksLost;
        m_gap->tapeMarksLost += tapeMarksLost;
    }
    m_prev.reset();
    m_inOrphan = false;
    pos = resume;
    return ESalvageEnd::Done;
}

ESalvageEnd CWalk::Run()
{
    const std::int64_t size = m_bytes.Size();
    std::int64_t pos = 0;
    std::uint32_t sincePoll = 0;
    for (;;) {
        if (++sincePoll >= kPollObjects) {
            sincePoll = 0;
            if (!m_listener.At(pos))
                return ESalvageEnd::Stopped;
        }
        if (pos >= size) {
            // The end of the file proves what is whole; a block it cut is lost.
            if (Complete()) {
                if (const ESalvageEnd end = HandOn(); end != ESalvageEnd::Done)
                    return end;
            } else if (!m_unproven.empty()) {
                AddGap(m_unproven.front().offset, size);
                ++m_gap->blocksLost;
            }
            return FlushGap() ? ESalvageEnd::Done : ESalvageEnd::Stopped;
        }
        const std::optional<CChainObject> object = ChainObjectAt(m_bytes, m_class, pos);
        if (m_bytes.Failed())
            return ESalvageEnd::ReadError;
        const bool continues = object && (object->piece == EPiece::Middle || object->piece == EPiece::End);
        if (object && !object->cut && continues && (!m_prev || m_inOrphan)) {
            // The rest of a block whose start is lost: skipped with the gap.
            AddGap(pos, object->end);
            if (!m_inOrphan)
                ++m_gap->blocksLost;
            m_inOrphan = object->piece != EPiece::End;
            m_prev = m_inOrphan ? object : std::nullopt;
            pos = object->end;
            continue;
        }
        // A previous-length field that disagrees breaks the chain here too;
        // where the headers after it agree, the run found starts right here
        // and proves what is held, so nothing is lost.
        const bool accepted = object && !object->cut && !m_inOrphan && (!m_prev || LinksTo(*m_prev, *object));
        if (!accepted) {
            if (const ESalvageEnd end = Break(pos, object); end != ESalvageEnd::Done)
                return end;
            continue;
        }
        if (m_class == EHeaderClass::Simh) {
            // A record proves itself and the tapemarks held before it; a
            // tapemark waits for a record, or the end.
            if (!FlushGap())
                return ESalvageEnd::Stopped;
            if (object->piece == EPiece::TapeMark || object->piece == EPiece::Whole) {
                if (const ESalvageEnd end = Hold(*object); end != ESalvageEnd::Done)
                    return end;
            }
            if (object->piece == EPiece::Whole || object->piece == EPiece::EndOfMedium) {
                if (const ESalvageEnd end = HandOn(); end != ESalvageEnd::Done)
                    return end;
            }
            if (object->piece == EPiece::EndOfMedium)
                return ESalvageEnd::Done;  // nothing after it is read
        } else {
            // This header proves what is held.
            if (Complete()) {
                if (const ESalvageEnd end = HandOn(); end != ESalvageEnd::Done)
                    return end;
            }
            if (!FlushGap())
                return ESalvageEnd::Stopped;
            if (const ESalvageEnd end = Hold(*object); end != ESalvageEnd::Done)
                return end;
        }
        m_prev = *object;
        pos = object->end;
    }
}

}  // namespace

const CTapeFormat* RecogniseForSalvage(platform::File& file, CImageBytes& bytes)
{
    const CRecognition recognised = RecogniseTapeFormat(file, ERecognitionRule::Open);
    if (recognised.format != nullptr || recognised.readError)
        return recognised.format;
    const CTapeFormat* soonest = nullptr;
    std::int64_t soonestAt = bytes.Size();
    for (const CTapeFormat* format : kTapeFormats) {
        const std::int64_t at = FindChainRun(bytes, format->headerClass, 0);
        if (at < 0)
            return nullptr;
        if (at < soonestAt) {
            soonest = format;
            soonestAt = at;
        }
    }
    return soonest;
}

bool ReadSalvageBlock(CImageBytes& bytes, const CSalvageBlock& block, std::vector<std::uint8_t>& out)
{
    out.resize(block.storedSize);
    std::size_t at = 0;
    for (const CChainObject& chunk : block.chunks) {
        if (!bytes.Read(chunk.dataOffset, out.data() + at, chunk.dataLen))
            return false;
        at += chunk.dataLen;
    }
    return true;
}

std::int64_t FindChainRun(CImageBytes& bytes, EHeaderClass headerClass, std::int64_t from,
                          CSalvageListener* listener)
{
    const std::int64_t size = bytes.Size();
    for (std::int64_t offset = std::max<std::int64_t>(from, 0); offset < size; ++offset) {
        if (listener != nullptr && offset % kPollOffsets == 0 && !listener->At(offset))
            return -1;
        const std::optional<CChainObject> object = ChainObjectAt(bytes, headerClass, offset);
        if (bytes.Failed())
            return -1;
        if (object && StartsRun(headerClass, *object) && RunFrom(bytes, headerClass, *object))
            return offset;
        if (bytes.Failed())
            return -1;
    }
    return size;
}

ESalvageEnd SalvageWalk(CImageBytes& bytes, EHeaderClass headerClass, std::size_t maxBlock,
                        CSalvageListener& listener, std::int64_t* where)
{
    CWalk walk(bytes, headerClass, maxBlock, listener, where);
    return walk.Run();
}
