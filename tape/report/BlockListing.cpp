#include "tape/report/BlockListing.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <optional>

#include "tape/doc/OrdavisDoc.h"
#include "tape/doc/ParallelInflate.h"
#include "tape/format/AWS.h"
#include "tape/format/FKT.h"
#include "tape/format/SIMH.h"
#include "utility/StringPrintf.h"

namespace {

// What the listing needs of one header, read from its raw image without a
// header object on the heap.
struct HeaderFacts {
    int kind = ckInvalid;
    std::uint16_t curLen = 0;
    bool compressed = false;
};

HeaderFacts ReadFacts(const std::uint8_t* raw, EHeaderClass headerClass)
{
    HeaderFacts facts;
    if (headerClass == EHeaderClass::FakeTape) {
        const CFKTChunkHdr hdr(raw);
        facts.kind = hdr.ChunkKind();
        facts.curLen = hdr.CurLen();
    } else if (headerClass == EHeaderClass::Simh) {
        facts.kind = CSimhChunkHdr::KindOf(raw);
        facts.curLen = simh::EntryLen(raw);
    } else {
        // Straight from the bytes: this runs once per chunk of the tape.
        facts.curLen = AwsCurLen(raw);
        facts.kind = CAWSChunkHdr::QuickKindOf(raw);
        facts.compressed = AwsIsCompressed(raw[4], raw[5]);
    }
    return facts;
}

constexpr std::uint16_t kLabelLength = 80;

// When the pass reports its position and polls Cancel: at the first chunk,
// at each chunk where the percentage of the range 0 to count - 1 grows, and
// at least every kChunksPerPoll chunks between. Blocks that must be read or
// decompressed can take milliseconds each: after such a block the pass also
// polls once kPollInterval has gone by, so that the window repaints and
// Cancel acts at once whatever the work per chunk. A tape of up to a hundred
// chunks is polled at every chunk.
class PollSchedule {
public:
    explicit PollSchedule(std::int32_t count) : m_nLast(std::max(count - 1, 0)) {}

    [[nodiscard]] std::int32_t Next() const { return m_nNext; }
    // Polls at chunk at the latest, after slow work.
    void Soon(std::int32_t chunk) { m_nNext = std::min(m_nNext, chunk); }

    // After slow work on chunk: the chunk after it is polled when the time
    // since the last poll is up.
    void AfterSlowChunk(std::int32_t chunk)
    {
        if (chunk + 1 < m_nNext && std::chrono::steady_clock::now() - m_lastPoll >= kPollInterval)
            m_nNext = chunk + 1;
    }

    // Called at chunk Next(): finds the chunk after it that is polled.
    void Passed(std::int32_t chunk)
    {
        m_lastPoll = std::chrono::steady_clock::now();
        std::int64_t next = static_cast<std::int64_t>(chunk) + kChunksPerPoll;
        if (m_nLast > 0) {
            // The first chunk j with j * 100 / last above chunk's percentage.
            const std::int64_t percent = static_cast<std::int64_t>(chunk) * 100 / m_nLast;
            next = std::min(next, ((percent + 1) * m_nLast + 99) / 100);
        }
        m_nNext = static_cast<std::int32_t>(std::min<std::int64_t>(next, INT32_MAX));
    }

private:
    static constexpr std::int32_t kChunksPerPoll = 4096;
    static constexpr std::chrono::milliseconds kPollInterval{20};

    std::int64_t m_nLast;
    std::chrono::steady_clock::time_point m_lastPoll{};
    std::int32_t m_nNext = 0;
};

struct Measured {
    std::int64_t size = 0;
    bool ok = false;
    const std::uint8_t* data = nullptr;  // the block's bytes where it may be a label
};

// Reads (and inflates) only what the size needs; the bytes only of a block
// that can be a label: a whole block among the first three of its file whose
// size is 80.
Measured MeasureBlock(COrdavisDoc& doc, std::int32_t chunk, const HeaderFacts& facts, bool mayBeLabel)
{
    Measured m;
    const std::uint8_t* raw = nullptr;
    std::uint32_t rawLen = 0;
    std::uint32_t dataLen = 0;
    mayBeLabel = mayBeLabel && facts.kind == ckWholeBlock;
    if (mayBeLabel && !facts.compressed) {
        m.ok = doc.GetBlockData(chunk, raw, rawLen, m.data, dataLen);
        m.size = dataLen;
        return m;
    }
    const COrdavisDoc::CBlockSize size = doc.GetBlockSize(chunk);
    m.ok = size.ok;
    m.size = size.size;
    if (mayBeLabel && m.ok && m.size == kLabelLength) {
        // Inflating 80 bytes again costs next to nothing.
        m.ok = doc.GetBlockData(chunk, raw, rawLen, m.data, dataLen);
        m.size = dataLen;
    }
    return m;
}

}  // namespace

void CBlockListing::Clear()
{
    m_sizes.Release();
    m_nRows = 0;
    std::vector<Run>().swap(m_runs);
    std::vector<Special>().swap(m_specials);
    m_marks.Release();
    m_nMarks = 0;
    m_nLastChunk = -2;
    m_labeled.Clear();
    m_bCancelled = false;
    m_bReadErrors = false;
}

inline void CBlockListing::AddRow(std::int32_t chunk, std::int64_t size, bool readOk, bool measured)
{
    const std::int32_t row = RowCount();
    if (chunk != m_nLastChunk + 1)
        m_runs.push_back({row, chunk});
    m_nLastChunk = chunk;
    if (!measured || !readOk || size > UINT16_MAX) {
        m_specials.push_back({row, !measured ? kUnmeasuredSize : readOk ? static_cast<std::int32_t>(size) : kErrorSize});
        size = 0;
    }
    if (!m_sizes.Reserve((static_cast<std::size_t>(row) + 1) * sizeof(std::uint16_t)))
        throw std::bad_alloc();
    Sizes()[row] = static_cast<std::uint16_t>(size);
    m_nRows = row + 1;
}

bool CBlockListing::Populate(COrdavisDoc& doc, EMeasure measure)
{
    Clear();
    std::unique_ptr<CProgressJob> progress = doc.TakeScanProgress();
    const std::int32_t count = doc.GetChunkCount();
    if (count == 0) {
        // Nothing to list, but the scan's progress display must still go, or
        // the main window would stay disabled.
        if (progress)
            progress->DestroyWindow();
        return true;
    }

    if (!m_sizes.Reserve(static_cast<std::size_t>(count) * sizeof(std::uint16_t)))
        throw std::bad_alloc();
    if (progress) {
        progress->SetCaption(kProgressCaption);
        progress->SetPosition(0);
        progress->SetBounds(0, count - 1);
    }

    const CChunkIndex& index = doc.GetChunkIndex();
    const EHeaderClass headerClass = doc.GetTapeFormat().headerClass;
    CFileStats record;
    if (const std::optional<CFileStats> first = doc.GetFileStats(0))
        record = *first;
    std::int32_t physicalFile = 0;
    std::int32_t fileNumber = 1;
    std::int32_t blockNumber = 0;
    bool lastWasTapeMark = false;
    // Chunks before this one follow the chain in the index's packed arrays.
    std::int32_t nextException = index.NextExceptionFrom(0);

    // The block the end of the file cut lists as "(error)" unread; the
    // document gave the damaged-tail warning for it.
    const std::int32_t cutBlock = doc.CutBlockChunk();
    const std::int32_t plainEnd = cutBlock >= 0 ? cutBlock : count;
    const bool everyBlock = measure == EMeasure::EveryBlock;
    // Compressed blocks inflate on every core ahead of the pass, which takes
    // their results in tape order.
    std::unique_ptr<CParallelInflate> ahead =
        everyBlock ? CParallelInflate::Start(doc, CParallelInflate::EKeep::Sizes, 0, count) : nullptr;
    PollSchedule poll(count);
    std::uint64_t inflatedAtPoll = doc.InflatedBytes();
    for (std::int32_t j = 0; j < count; ++j) {
        if (j == poll.Next()) {
            if (progress) {
                if (progress->PollCancel() != 0) {
                    m_bCancelled = true;
                    break;
                }
                progress->SetPosition(j);
            }
            poll.Passed(j);
            inflatedAtPoll = doc.InflatedBytes();
        }

        if (j > nextException)
            nextException = index.NextExceptionFrom(j);
        // Most chunks are plain whole blocks, which the packed index answers
        // for without rebuilding the entry.
        if (j != nextException && j < plainEnd && index.IsPlainWholeBlock(j)) {
            const std::uint16_t size = index.CurLen(j);
            if (blockNumber >= 3 && j == m_nLastChunk + 1) {
                // Past the labels, a run of such blocks continues the current
                // run of rows: its sizes are the stored lengths as they are.
                const std::int32_t end =
                    index.PlainWholeBlockRunEnd(j, std::min({poll.Next(), nextException, plainEnd}));
                const std::size_t n = static_cast<std::size_t>(end - j);
                const std::uint16_t* lens = index.CurLens(j);
                std::uint16_t* out = Sizes() + m_nRows;
                std::uint64_t bytes = 0;
                for (std::size_t k = 0; k < n; ++k) {
                    out[k] = lens[k];
                    bytes += lens[k];
                }
                m_nRows += static_cast<std::int32_t>(n);
                m_nLastChunk = end - 1;
                blockNumber += static_cast<std::int32_t>(n);
                lastWasTapeMark = false;
                record.m_nBlockBytes += static_cast<std::int64_t>(bytes);
                j = end - 1;
                continue;
            }
            if (blockNumber >= 3 || size != kLabelLength) {
                lastWasTapeMark = false;
                ++blockNumber;
                AddRow(j, size, true);
                record.m_nBlockBytes += size;
                continue;
            }
        }

        const CChunkEntry entry = index.Get(j);
        const HeaderFacts facts = ReadFacts(entry.m_raw.data(), headerClass);
        lastWasTapeMark = facts.kind == ckTapeMark;

        if (facts.kind == ckTapeMark) {
            if (everyBlock)
                doc.SetFileStats(physicalFile, record);
            ++physicalFile;
            if (std::optional<CFileStats> next = doc.GetFileStats(physicalFile))
                record = std::move(*next);
            AddRow(j, 0, true);
            // Consecutive tapemarks close empty files that get no number.
            if (blockNumber != 0)
                ++fileNumber;
            if (!m_marks.Reserve((m_nMarks + 1) * sizeof(Mark)))
                throw std::bad_alloc();
            Marks()[m_nMarks++] = {RowCount() - 1, fileNumber};
            blockNumber = 0;
            continue;
        }
        if (facts.kind != ckWholeBlock && facts.kind != ckBlockBegin)
            continue;  // the rest of a block, or a piece whose beginning is missing

        const bool mayBeLabel = everyBlock && blockNumber + 1 <= 3;
        const bool labelCandidate = mayBeLabel && facts.curLen == kLabelLength;
        std::int64_t size = 0;
        bool readOk = true;
        bool measured = true;
        const std::uint8_t* data = nullptr;
        if (j == cutBlock) {
            size = doc.CutBlockBytes();
            readOk = false;
        } else if (facts.kind == ckWholeBlock && !facts.compressed && !labelCandidate) {
            size = facts.curLen;  // the header tells the size; no need to read
        } else if (!everyBlock) {
            measured = false;
        } else {
            const std::uint64_t takenAhead = doc.InflationsTakenAhead();
            const Measured m = MeasureBlock(doc, j, facts, mayBeLabel);
            size = m.size;
            readOk = m.ok;
            data = m.data;
            if (!readOk) {
                doc.SetErrors();
                m_bReadErrors = true;
            }
            // A block the threads inflated cost a look-up here, too little
            // to ask the clock about; the inflated bytes still pace the polls.
            if (doc.InflatedBytes() - inflatedAtPoll >= kInflatedBytesPerPoll)
                poll.Soon(j + 1);
            else if (doc.InflationsTakenAhead() == takenAhead)
                poll.AfterSlowChunk(j);
        }

        ++blockNumber;
        AddRow(j, size, readOk, measured);
        if (blockNumber <= 3 && facts.kind == ckWholeBlock && size == kLabelLength && data != nullptr)
            RecognizeLabel(doc, j, record, data, static_cast<std::size_t>(size), m_labeled);
        record.m_nBlockBytes += size;
    }

    ahead.reset();  // its threads stop now, also after Cancel
    if (!lastWasTapeMark && everyBlock)
        doc.SetFileStats(physicalFile, record);
    if (progress)
        progress->DestroyWindow();
    progress.reset();

    if (m_bReadErrors)
        WarnOfReadErrors(doc);
    return !m_bCancelled;
}

void CBlockListing::WarnOfReadErrors(COrdavisDoc& doc)
{
    doc.GetMessageSink().ShowMessage(EMessageIcon::None, kApplicationCaption, kDecompressionWarning);
    doc.SetErrors();
}

bool CBlockListing::MeasureRow(COrdavisDoc& doc, std::int32_t row)
{
    const auto it = std::lower_bound(m_specials.begin(), m_specials.end(), row,
                                     [](const Special& s, std::int32_t r) { return s.row < r; });
    if (it == m_specials.end() || it->row != row || it->size != kUnmeasuredSize)
        return !IsErrorRow(row);
    const COrdavisDoc::CBlockSize size = doc.GetBlockSize(RowChunk(row));
    if (!size.ok) {
        it->size = kErrorSize;
        m_bReadErrors = true;
        WarnOfReadErrors(doc);
        return false;
    }
    if (size.size > UINT16_MAX) {
        it->size = static_cast<std::int32_t>(size.size);
    } else {
        Sizes()[row] = static_cast<std::uint16_t>(size.size);
        m_specials.erase(it);
    }
    return true;
}

std::int32_t CBlockListing::RowChunk(std::int32_t row) const
{
    if (row < 0 || row >= RowCount())
        return -1;
    const auto it =
        std::upper_bound(m_runs.begin(), m_runs.end(), row, [](std::int32_t r, const Run& run) { return r < run.firstRow; });
    const Run& run = *(it - 1);  // the first run starts at row 0
    return run.firstChunk + (row - run.firstRow);
}

std::int32_t CBlockListing::RowOfChunk(std::int32_t chunk) const
{
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), chunk,
                                     [](std::int32_t c, const Run& run) { return c < run.firstChunk; });
    if (it == m_runs.begin())
        return 0;
    const Run& run = *(it - 1);
    const std::int32_t runEnd = it == m_runs.end() ? RowCount() : it->firstRow;
    return std::min(run.firstRow + (chunk - run.firstChunk), runEnd);
}

const CBlockListing::Special* CBlockListing::FindSpecial(std::int32_t row) const
{
    const auto it = std::lower_bound(m_specials.begin(), m_specials.end(), row,
                                     [](const Special& s, std::int32_t r) { return s.row < r; });
    return it != m_specials.end() && it->row == row ? &*it : nullptr;
}

bool CBlockListing::IsTapeMarkRow(std::int32_t row) const
{
    const auto it =
        std::lower_bound(Marks(), MarksEnd(), row, [](const Mark& m, std::int32_t r) { return m.row < r; });
    return it != MarksEnd() && it->row == row;
}

std::int32_t CBlockListing::NextTapeMarkRow(std::int32_t row) const
{
    const auto it =
        std::upper_bound(Marks(), MarksEnd(), row, [](std::int32_t r, const Mark& m) { return r < m.row; });
    return it != MarksEnd() ? it->row : -1;
}

std::int32_t CBlockListing::PreviousTapeMarkRow(std::int32_t row) const
{
    const Mark* mark = MarkBefore(row);
    return mark != nullptr ? mark->row : -1;
}

bool CBlockListing::IsMeasured(std::int32_t row) const
{
    const Special* special = FindSpecial(row);
    return special == nullptr || special->size != kUnmeasuredSize;
}

bool CBlockListing::IsErrorRow(std::int32_t row) const
{
    const Special* special = FindSpecial(row);
    return special != nullptr && special->size == kErrorSize;
}

const CBlockListing::Mark* CBlockListing::MarkBefore(std::int32_t row) const
{
    const auto it =
        std::lower_bound(Marks(), MarksEnd(), row, [](const Mark& m, std::int32_t r) { return m.row < r; });
    return it == Marks() ? nullptr : it - 1;
}

std::int32_t CBlockListing::FileNumber(std::int32_t row) const
{
    if (row < 0 || row >= RowCount() || IsTapeMarkRow(row))
        return 0;
    const Mark* mark = MarkBefore(row);
    return mark != nullptr ? mark->fileAfter : 1;
}

std::int32_t CBlockListing::BlockNumber(std::int32_t row) const
{
    if (row < 0 || row >= RowCount() || IsTapeMarkRow(row))
        return 0;
    // Every row between two tapemarks is a block row.
    const Mark* mark = MarkBefore(row);
    return mark != nullptr ? row - mark->row : row + 1;
}

std::int32_t CBlockListing::BlockSize(std::int32_t row) const
{
    if (row < 0 || row >= RowCount())
        return 0;
    if (const Special* special = FindSpecial(row))
        return std::max<std::int32_t>(special->size, 0);
    return Sizes()[row];
}

std::int32_t CBlockListing::PlainRowsEnd(std::int32_t row) const
{
    const auto special = std::lower_bound(m_specials.begin(), m_specials.end(), row,
                                          [](const Special& s, std::int32_t r) { return s.row < r; });
    const auto mark =
        std::lower_bound(Marks(), MarksEnd(), row, [](const Mark& m, std::int32_t r) { return m.row < r; });
    std::int32_t end = RowCount();
    if (special != m_specials.end())
        end = std::min(end, special->row);
    if (mark != MarksEnd())
        end = std::min(end, mark->row);
    return std::max(end, row);
}

std::string CBlockListing::ColumnText(std::int32_t row, int column, const CLocale& locale) const
{
    if (row < 0 || row >= RowCount())
        return {};
    if (column == colBytes && !IsMeasured(row))
        return {};
    if (IsTapeMarkRow(row)) {
        switch (column) {
        case colFile:
        case colBytes:
            return "*******";
        case colBlock:
            return "(tapemark)";
        default:
            return {};
        }
    }
    switch (column) {
    case colFile: return NumberText(column, FileNumber(row), locale);
    case colBlock: return NumberText(column, BlockNumber(row), locale);
    case colBytes:
        if (IsErrorRow(row))
            return "(error)";
        return NumberText(column, BlockSize(row), locale);
    default:
        return {};
    }
}

std::string CBlockListing::NumberText(int column, std::int64_t value, const CLocale& locale)
{
    switch (column) {
    case colFile: return StringPrintf("File: %s", locale.FormatNumber(value).c_str());
    case colBlock: return StringPrintf("Block: %s", locale.FormatNumber(value).c_str());
    case colBytes: return StringPrintf("%s bytes", locale.FormatNumber(value).c_str());
    default: return {};
    }
}

std::vector<std::string> CBlockListing::WidestTexts(int column, const CLocale& locale) const
{
    std::int64_t largest = 1;
    std::vector<std::string> texts;
    switch (column) {
    case colFile:
        // File numbers only grow; the last mark's is the tape's largest (or
        // one more, when the tape ends in tapemarks).
        largest = m_nMarks == 0 ? 1 : MarksEnd()[-1].fileAfter;
        texts = {"*******"};
        break;
    case colBlock: {
        // Every row between two tapemarks is a block row.
        std::int32_t previous = -1;
        for (const Mark* mark = Marks(); mark != MarksEnd(); ++mark) {
            largest = std::max<std::int64_t>(largest, mark->row - previous - 1);
            previous = mark->row;
        }
        largest = std::max<std::int64_t>(largest, m_nRows - previous - 1);
        texts = {"(tapemark)"};
        break;
    }
    case colBytes: {
        const std::uint16_t* sizes = Sizes();
        largest = m_nRows > 0 ? *std::max_element(sizes, sizes + m_nRows) : 0;
        for (const Special& special : m_specials)
            largest = std::max<std::int64_t>(largest, special.size);
        texts = {"*******", "(error)"};
        break;
    }
    default: return {};
    }
    texts.push_back(NumberText(column, largest, locale));
    return texts;
}
