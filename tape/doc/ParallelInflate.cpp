#include "tape/doc/ParallelInflate.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tape/doc/InflatedSizeCache.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/format/AWS.h"
#include "utility/Decompress.h"

namespace {

constexpr int kMostThreads = 64;
// Blocks in one batch at most: a batch is the unit the threads hand over,
// and its results are looked up among these.
constexpr std::size_t kMaxEntries = 2048;
// Chunks one refill looks at at most, so that a stretch of the tape without
// compressed blocks does not hold the pass up in one go.
constexpr std::int32_t kWalkChunks = 16384;
// Inflated bytes a batch is expected to give at most when only sizes are
// kept: this bounds the work in one batch, and so how long a worker holds it.
constexpr std::uint64_t kSizesOutputEstimate = std::uint64_t{32} << 20;
// The longest the pass's thread waits for, or inflates ahead, in one call
// for one block's result.
constexpr auto kPassSlice = std::chrono::milliseconds(10);
// The clock is read again once the blocks inflated since count this much,
// each its stored bytes and kClockWorkPerBlock: a few small blocks, or one
// large one.
constexpr std::uint64_t kClockWork = 2048;
constexpr std::uint64_t kClockWorkPerBlock = 256;
// Ratio of inflated to stored bytes assumed before any block is inflated.
constexpr std::uint32_t kFirstRatio = 8;

}  // namespace

int InflateThreadCount(int setting)
{
    if (setting > 0)
        return std::min(setting, kMostThreads);
    if (const char* text = std::getenv(CParallelInflate::kThreadsVariable); text != nullptr) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value > 0)
            return static_cast<int>(std::min<long>(value, kMostThreads));
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMostThreads));
}

// One block of a batch: where its stored bytes lie, and what inflating them
// gave.
struct CParallelInflate::Entry {
    std::int32_t chunk = 0;
    int method = 0;
    std::uint32_t firstPiece = 0;
    std::uint32_t pieceCount = 0;
    std::uint32_t storedLen = 0;
    const std::uint8_t* stored = nullptr;  // null when the read fell short
    bool done = false;
    bool ok = false;
    std::uint32_t size = 0;
    std::size_t outAt = 0;  // of its bytes in out, when kept
};

// Neighbouring compressed blocks, read in one go and inflated by one thread.
struct CParallelInflate::Batch {
    struct Piece {
        std::int64_t offset;  // of the chunk's data in the image
        std::uint32_t length;
    };
    enum class EState { Queued, Working, Done };

    void Reset(std::int32_t walk)
    {
        entries.clear();
        pieces.clear();
        spanStart = spanEnd = 0;
        joinedBytes = 0;
        outUsed = 0;
        firstChunk = endChunk = walk;
        state = EState::Queued;
    }
    // The entry of the block at chunk, or null.
    [[nodiscard]] const Entry* Find(std::int32_t chunk) const
    {
        const auto it = std::lower_bound(entries.begin(), entries.end(), chunk,
                                         [](const Entry& e, std::int32_t c) { return e.chunk < c; });
        return it != entries.end() && it->chunk == chunk ? &*it : nullptr;
    }

    std::vector<Entry> entries;  // ascending chunks
    std::vector<Piece> pieces;
    std::int64_t spanStart = 0;
    std::int64_t spanEnd = 0;
    std::uint64_t joinedBytes = 0;  // stored bytes of the blocks of several chunks
    std::int32_t firstChunk = 0;
    std::int32_t endChunk = 0;  // the walk looked at the chunks before this one
    EState state = EState::Queued;

    // Buffers kept from one use of the batch to the next.
    std::unique_ptr<std::uint8_t[]> span;
    std::size_t spanCapacity = 0;
    std::unique_ptr<std::uint8_t[]> joined;
    std::size_t joinedCapacity = 0;
    std::unique_ptr<std::uint8_t[]> out;  // the blocks' bytes, when kept
    std::size_t outCapacity = 0;
    std::size_t outUsed = 0;
};

// What one inflating thread owns.
struct CParallelInflate::Worker {
    CDecompressor decompressor;
    CInflatedSizeCache sizes;
    std::unique_ptr<std::uint8_t[]> scratch;  // inflating target when only sizes are kept
    std::size_t scratchCapacity = 0;
};

namespace {

// Grows buffer to hold at least size bytes; its old contents go.
void Ensure(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& capacity, std::size_t size)
{
    if (capacity >= size)
        return;
    buffer.reset();
    capacity = 0;
    buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    capacity = size;
}

}  // namespace

CParallelInflate::CParallelInflate(COrdavisDoc& doc, EKeep keep, int threads, std::int32_t from, std::int32_t to)
    : m_doc(doc),
      m_keep(keep),
      m_nThreads(std::max(threads, 1)),
      m_nMaxBlock(doc.GetMaxBlockSize()),
      m_nEnd(to),
      m_nWalk(from),
      m_nWindow(2 * static_cast<std::size_t>(std::max(threads, 1))),
      m_nRatio(kFirstRatio),
      m_passWorker(std::make_unique<Worker>())
{
    m_doc.SetParallelInflate(this);
}

CParallelInflate::~CParallelInflate()
{
    m_doc.SetParallelInflate(nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_workReady.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

std::unique_ptr<CParallelInflate> CParallelInflate::Start(COrdavisDoc& doc, EKeep keep, std::int32_t from,
                                                          std::int32_t to)
{
    const int threads = InflateThreadCount(doc.GetInflateThreads());
    if (threads <= 1 || !doc.GetTapeFormat().compressedBlocks || from >= to)
        return nullptr;
    return std::make_unique<CParallelInflate>(doc, keep, threads, from, to);
}

void CParallelInflate::StartWorkers()
{
    // Threads come only with the first compressed block: most passes over
    // plain tapes never need them.
    if (!m_threads.empty() || m_nThreads <= 1)
        return;
    m_threads.reserve(static_cast<std::size_t>(m_nThreads - 1));
    for (int t = 1; t < m_nThreads; ++t)
        m_threads.emplace_back([this] { WorkerLoop(); });
}

bool CParallelInflate::BuildBatch(Batch& batch)
{
    batch.Reset(m_nWalk);
    const CChunkIndex& index = m_doc.GetChunkIndex();
    const std::int32_t count = index.Count();
    const std::uint64_t outputLimit = m_keep == EKeep::Bytes ? kBytesOutputLimit : kSizesOutputEstimate;
    const std::uint64_t ratio = m_nRatio.load(std::memory_order_relaxed);
    std::uint64_t expected = 0;
    const std::int32_t walkEnd = m_nWalk + std::min(kWalkChunks, m_nEnd - m_nWalk);
    // Takes the block at m_nWalk, whose pieces from firstPiece on were
    // pushed, into the batch; false, with the pieces taken back, when the
    // batch is full and the block begins the next one.
    auto admit = [&](std::size_t firstPiece, std::uint64_t stored, int method) {
        const Batch::Piece& last = batch.pieces.back();
        const std::int64_t blockEnd = last.offset + last.length;
        const std::uint64_t gives = stored * ratio;
        if (!batch.entries.empty() &&
            (blockEnd - batch.spanStart > static_cast<std::int64_t>(kSpanBytes) || expected + gives > outputLimit)) {
            batch.pieces.resize(firstPiece);
            return false;
        }
        if (batch.entries.empty())
            batch.spanStart = batch.pieces[firstPiece].offset;
        batch.spanEnd = blockEnd;
        expected += gives;
        const auto pieceCount = static_cast<std::uint32_t>(batch.pieces.size() - firstPiece);
        if (pieceCount > 1)
            batch.joinedBytes += stored;
        Entry e;
        e.chunk = m_nWalk;
        e.method = method;
        e.firstPiece = static_cast<std::uint32_t>(firstPiece);
        e.pieceCount = pieceCount;
        e.storedLen = static_cast<std::uint32_t>(stored);
        batch.entries.push_back(e);
        return true;
    };
    CAWSChunkHdr hdr;
    while (m_nWalk < walkEnd && batch.entries.size() < kMaxEntries) {
        CChunkEntry entry = index.Get(m_nWalk);
        hdr.LoadHdr(entry.m_raw.data());
        const int kind = hdr.ChunkKind();
        if ((kind != ckWholeBlock && kind != ckBlockBegin) || !hdr.IsCompressed() ||
            (!hdr.IsHetCompressed() && !hdr.IsZlib())) {
            ++m_nWalk;
            continue;
        }
        const bool het = hdr.IsHetCompressed();
        const bool zlib = hdr.IsZlib();
        const int method = zlib ? kDecompressZlib : kDecompressBzip2;
        const std::size_t firstPiece = batch.pieces.size();
        std::uint64_t stored = 0;
        std::int32_t next = m_nWalk;
        bool whole = false;
        // The chunks of the block, as the document joins them; a block it
        // would give up on is left to it.
        for (;;) {
            if (stored + hdr.CurLen() > m_nMaxBlock)
                break;
            batch.pieces.push_back({entry.m_nOffset + static_cast<std::int64_t>(hdr.HdrSize()), hdr.CurLen()});
            stored += hdr.CurLen();
            ++next;
            const int at = hdr.ChunkKind();
            if (at == ckWholeBlock || at == ckBlockEnd) {
                whole = true;
                break;
            }
            if (next >= count)
                break;
            entry = index.Get(next);
            hdr.LoadHdr(entry.m_raw.data());
            const int following = hdr.ChunkKind();
            if ((following != ckBlockMiddle && following != ckBlockEnd) || !hdr.IsCompressed() ||
                hdr.IsHetCompressed() != het || hdr.IsZlib() != zlib)
                break;
        }
        if (!whole) {
            batch.pieces.resize(firstPiece);
            ++m_nWalk;
            continue;
        }
        if (!admit(firstPiece, stored, method))
            break;
        const std::int32_t block = m_nWalk;
        m_nWalk = next;
        if (next != block + 1)
            continue;
        // Blocks of one chunk with the same flags right after it are
        // blocks of the same kind and method: their entries need not be
        // rebuilt, which on a tape of small blocks is most of the walk.
        const auto room = static_cast<std::int32_t>(kMaxEntries - batch.entries.size());
        const std::int32_t runEnd = index.SameFlagsRunEnd(block, std::min(walkEnd, m_nWalk + room));
        const std::uint16_t* lens = index.CurLens(0);
        const auto hdrSize = static_cast<std::int64_t>(index.HdrSize());
        while (m_nWalk < runEnd && batch.entries.size() < kMaxEntries && lens[m_nWalk] <= m_nMaxBlock) {
            const Batch::Piece& before = batch.pieces.back();
            batch.pieces.push_back({before.offset + before.length + hdrSize, lens[m_nWalk]});
            if (!admit(batch.pieces.size() - 1, lens[m_nWalk], method))
                break;
            ++m_nWalk;
        }
        if (m_nWalk < runEnd && batch.entries.size() < kMaxEntries && lens[m_nWalk] <= m_nMaxBlock)
            break;  // the batch is full
    }
    batch.endChunk = m_nWalk;
    return !batch.entries.empty();
}

void CParallelInflate::Refill()
{
    for (;;) {
        std::unique_ptr<Batch> batch;
        {
            std::lock_guard lock(m_mutex);
            if (m_window.size() >= m_nWindow || m_nWalk >= m_nEnd)
                return;
            if (!m_spare.empty()) {
                batch = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        if (!batch)
            batch = std::make_unique<Batch>();
        const bool found = BuildBatch(*batch);
        {
            std::lock_guard lock(m_mutex);
            if (!found) {
                m_spare.push_back(std::move(batch));
                return;  // the walk goes on at the next Take
            }
            m_window.push_back(std::move(batch));
        }
        StartWorkers();
        m_workReady.notify_one();
    }
}

CParallelInflate::Batch* CParallelInflate::FirstQueued() const
{
    for (const std::unique_ptr<Batch>& batch : m_window) {
        if (batch->state == Batch::EState::Queued)
            return batch.get();
    }
    return nullptr;
}

void CParallelInflate::WorkerLoop()
{
    Worker worker;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_bStop)
            return;
        Batch* batch = FirstQueued();
        if (batch == nullptr) {
            ++m_nIdle;
            m_workReady.wait(lock);
            --m_nIdle;
            continue;
        }
        batch->state = Batch::EState::Working;
        lock.unlock();
        Process(*batch, worker, std::chrono::steady_clock::time_point::max());
        lock.lock();
        batch->state = Batch::EState::Done;
        if (m_bPassWaiting)
            m_batchDone.notify_one();
    }
}

void CParallelInflate::Process(Batch& batch, Worker& worker, std::chrono::steady_clock::time_point deadline)
{
    try {
        ReadAndInflate(batch, worker, deadline);
    } catch (const std::bad_alloc&) {
        // The blocks it did not get to are left to the document, which
        // meets the shortage of memory itself if it is still there.
    }
}

void CParallelInflate::ReadAndInflate(Batch& batch, Worker& worker, std::chrono::steady_clock::time_point deadline)
{
    // The whole stretch in one read; the headers and any plain blocks
    // between the compressed ones come along, which costs less than a read
    // per block.
    const auto spanLength = static_cast<std::size_t>(batch.spanEnd - batch.spanStart);
    Ensure(batch.span, batch.spanCapacity, spanLength);
    std::size_t got = 0;
    if (!m_doc.ReadImage(batch.spanStart, batch.span.get(), spanLength, &got))
        got = 0;
    if (batch.joinedBytes != 0)
        Ensure(batch.joined, batch.joinedCapacity, static_cast<std::size_t>(batch.joinedBytes));
    std::size_t joinedUsed = 0;
    const std::int64_t readEnd = batch.spanStart + static_cast<std::int64_t>(got);
    for (Entry& e : batch.entries) {
        const Batch::Piece* pieces = batch.pieces.data() + e.firstPiece;
        const Batch::Piece& last = pieces[e.pieceCount - 1];
        if (last.offset + last.length > readEnd) {
            e.stored = nullptr;  // the image ends before the block does: left to the document
            continue;
        }
        if (e.pieceCount == 1) {
            e.stored = batch.span.get() + (pieces[0].offset - batch.spanStart);
            continue;
        }
        std::uint8_t* at = batch.joined.get() + joinedUsed;
        for (std::uint32_t p = 0; p < e.pieceCount; ++p) {
            std::memcpy(batch.joined.get() + joinedUsed, batch.span.get() + (pieces[p].offset - batch.spanStart),
                        pieces[p].length);
            joinedUsed += pieces[p].length;
        }
        e.stored = at;
    }
    Inflate(batch, worker, deadline);
}

void CParallelInflate::Inflate(Batch& batch, Worker& worker, std::chrono::steady_clock::time_point deadline)
{
    const bool keepBytes = m_keep == EKeep::Bytes;
    const bool timed = deadline != std::chrono::steady_clock::time_point::max();
    if (keepBytes)
        Ensure(batch.out, batch.outCapacity, static_cast<std::size_t>(kBytesOutputLimit) + m_nMaxBlock);
    else
        Ensure(worker.scratch, worker.scratchCapacity, m_nMaxBlock);
    // Reading the clock costs about as much as inflating a tenth of a small
    // block, so it is read again only after a few of them.
    std::uint64_t sinceClock = kClockWork;
    for (Entry& e : batch.entries) {
        // Cancel ends the pass: the threads stop between blocks. Past the
        // deadline the blocks left stay undone, for the document.
        if (m_bStop.load(std::memory_order_relaxed))
            return;
        if (timed && sinceClock >= kClockWork) {
            if (std::chrono::steady_clock::now() >= deadline)
                return;
            sinceClock = 0;
        }
        if (e.stored == nullptr)
            continue;
        sinceClock += e.storedLen + kClockWorkPerBlock;
        if (!keepBytes) {
            if (const auto known = worker.sizes.Find(e.method, e.stored, e.storedLen)) {
                e.ok = known->ok;
                e.size = known->size;
                e.done = true;
                continue;
            }
        }
        std::uint8_t* target = keepBytes ? batch.out.get() + batch.outUsed : worker.scratch.get();
        std::uint32_t produced = m_nMaxBlock;
        e.ok = worker.decompressor.Decompress(target, &produced, e.stored, e.storedLen, e.method);
        e.size = e.ok ? produced : 0;
        e.done = true;
        if (e.ok && e.storedLen != 0) {
            const std::uint32_t ratio = produced / e.storedLen + 1;
            std::uint32_t seen = m_nRatio.load(std::memory_order_relaxed);
            while (ratio > seen && !m_nRatio.compare_exchange_weak(seen, ratio, std::memory_order_relaxed)) {
            }
        }
        if (keepBytes) {
            if (e.ok) {
                e.outAt = batch.outUsed;
                batch.outUsed += produced;
            }
            // The blocks gave more than expected: the rest of the batch is
            // left to the document rather than held.
            if (batch.outUsed >= kBytesOutputLimit)
                return;
        } else if (!e.ok || e.size / CInflatedSizeCache::kMinRatio >= e.storedLen) {
            // Each thread remembers as the document does: a tape that repeats
            // such a block must not cost every thread its inflating.
            worker.sizes.Remember(e.method, e.stored, e.storedLen, {e.ok, e.size});
        }
    }
}

CParallelInflate::Batch* CParallelInflate::Reach(std::int32_t chunk)
{
    m_pCurrent = nullptr;
    {
        // The batches the pass has left behind go back to the spares.
        std::unique_lock lock(m_mutex);
        // One a worker still holds stays until a later call finds it done.
        while (!m_window.empty() && m_window.front()->endChunk <= chunk &&
               m_window.front()->state != Batch::EState::Working) {
            m_spare.push_back(std::move(m_window.front()));
            m_window.pop_front();
        }
        if (m_window.empty() && m_nWalk < chunk)
            m_nWalk = chunk;  // the pass went past the walk
    }
    Refill();

    std::unique_lock lock(m_mutex);
    Batch* batch = nullptr;
    for (const std::unique_ptr<Batch>& b : m_window) {
        if (chunk >= b->firstChunk && chunk < b->endChunk) {
            batch = b.get();
            break;
        }
    }
    if (batch == nullptr)
        return nullptr;
    // The pass's thread is the window's: it gives this call a slice of
    // time, and when the block's result is not ready by then the document
    // inflates the block itself, so that the window's events and Cancel
    // keep their turn however large a batch or however slow a worker.
    const auto deadline = std::chrono::steady_clock::now() + kPassSlice;
    while (batch->state != Batch::EState::Done) {
        // Rather than wait, the pass's thread inflates a batch itself: the
        // one it needs when no worker has taken it yet, else a later one.
        Batch* work = batch->state == Batch::EState::Queued ? batch : FirstQueued();
        if (work == nullptr) {
            // A worker has the batch. Once it made the pass wait a whole
            // slice (a busy machine), the pass goes on alone through the
            // batch rather than wait again for each of its blocks.
            if (m_nGaveUpOn == batch->firstChunk)
                return nullptr;
            m_bPassWaiting = true;
            const bool timedOut = m_batchDone.wait_until(lock, deadline) == std::cv_status::timeout;
            m_bPassWaiting = false;
            if (timedOut && batch->state != Batch::EState::Done) {
                m_nGaveUpOn = batch->firstChunk;
                return nullptr;
            }
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        work->state = Batch::EState::Working;
        lock.unlock();
        Process(*work, *m_passWorker, deadline);
        lock.lock();
        work->state = Batch::EState::Done;
    }
    m_pCurrent = batch;
    m_nCursor = 0;
    return batch;
}

const CParallelInflate::Entry* CParallelInflate::EntryOf(std::int32_t chunk)
{
    // Within the batch at hand, which is done and stays put until the pass
    // leaves it, a block costs a look at the next entry: no lock, and the
    // threads hear of nothing until the pass goes on to the next batch.
    const Batch* batch = m_pCurrent;
    if (batch == nullptr || chunk < batch->firstChunk || chunk >= batch->endChunk) {
        batch = Reach(chunk);
        if (batch == nullptr)
            return nullptr;
    }
    const std::vector<Entry>& entries = batch->entries;
    while (m_nCursor < entries.size() && entries[m_nCursor].chunk < chunk)
        ++m_nCursor;
    if (m_nCursor < entries.size() && entries[m_nCursor].chunk == chunk)
        return &entries[m_nCursor];
    return batch->Find(chunk);  // the pass went back
}

std::optional<CParallelInflate::CStored> CParallelInflate::Stored(std::int32_t chunk)
{
    const Entry* e = EntryOf(chunk);
    if (e == nullptr || e->stored == nullptr)
        return std::nullopt;
    return CStored{e->stored, e->storedLen};
}

std::optional<CParallelInflate::CResult> CParallelInflate::Take(std::int32_t chunk, int method,
                                                               const std::uint8_t* stored, std::uint32_t storedLen,
                                                               bool needBytes)
{
    if (needBytes && m_keep != EKeep::Bytes)
        return std::nullopt;
    const Entry* e = EntryOf(chunk);
    if (e == nullptr || !e->done || e->method != method || e->storedLen != storedLen ||
        (stored != e->stored && storedLen != 0 && std::memcmp(e->stored, stored, storedLen) != 0))
        return std::nullopt;
    CResult result;
    result.ok = e->ok;
    result.size = e->size;
    if (m_keep == EKeep::Bytes && e->ok)
        result.data = m_pCurrent->out.get() + e->outAt;
    return result;
}

CParallelInflate::CRun CParallelInflate::TakeRun(std::int32_t chunk, std::int32_t end,
                                                 std::vector<std::uint32_t>& sizes)
{
    CRun run;
    sizes.clear();
    if (m_keep != EKeep::Bytes)
        return run;
    const Entry* const first = EntryOf(chunk);
    if (first == nullptr)
        return run;
    // A block that failed or was left undone ends the run, so the bytes of
    // the blocks in it were put one after another in the batch's output.
    const std::vector<Entry>& entries = m_pCurrent->entries;
    std::size_t at = static_cast<std::size_t>(first - entries.data());
    std::int32_t next = chunk;
    for (; at < entries.size() && next < end; ++at, ++next) {
        const Entry& e = entries[at];
        if (e.chunk != next || !e.done || !e.ok || e.pieceCount != 1)
            break;
        run.bytes += e.size;
        sizes.push_back(e.size);
    }
    run.blocks = next - chunk;
    if (run.blocks == 0)
        return run;
    run.data = m_pCurrent->out.get() + first->outAt;
    m_nCursor = at - 1;
    return run;
}
