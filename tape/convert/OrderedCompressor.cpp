/*
 * Compresses blocks for the tape writer, on worker threads when there is more than one, and hands
 * them to the deliver callback in the order they were put. Put calls copy blocks, tapemarks and
 * notes into a filling batch. Submit passes each full batch to the workers, or compresses it at
 * once when there are none. DeliverOldest only ever hands back the front of the held list, so
 * order holds whichever thread finishes first. Blocks put already stored are inflated first and
 * then compressed again with this compressor's kind. Finish must run to hand back the last
 * batches.
 */
#include "tape/convert/OrderedCompressor.h"

#include <algorithm>
#include <cstring>

#include "tape/write/BlockCompressor.h"
#include "utility/Decompress.h"

// A batch keeps its bytes in three buffers: data has each block as put, inflated has what stored
// blocks inflate to, and out has compressed forms. Entries find their bytes by offset rather than
// pointer, because the vectors may reallocate as they grow. done and failure are written by
// whichever thread compressed the batch.
struct COrderedCompressor::Batch {
    struct Entry {
        bool tapeMark = false;
        bool note = false;
        std::size_t dataOffset = 0;  // in data
        std::size_t size = 0;
        std::int64_t tag = 0;
        // Put as stored: how to inflate it (-1: not put so), how it was
        // stored, and whether it did not inflate.
        int method = -1;
        tapewrite::Compression storedAs = tapewrite::Compression::None;
        bool undecodable = false;
        // Where its contents are once inflated: in inflated, not data; or
        // inflated late, as it is handed back.
        bool inflated = false;
        bool late = false;
        std::size_t blockOffset = 0;
        std::size_t blockSize = 0;
        // What compressing gave: where the stored bytes are in out (or, for
        // a block left plain, where its contents are) and how it is stored.
        bool plain = false;
        std::size_t storedOffset = 0;
        std::size_t storedSize = 0;
    };
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> inflated;
    std::vector<std::uint8_t> out;
    std::vector<Entry> entries;
    bool done = false;
    std::exception_ptr failure;

    // clear keeps each vector's capacity, so a batch taken from the spare list reuses its buffers.
    void Clear()
    {
        data.clear();
        inflated.clear();
        out.clear();
        entries.clear();
        done = false;
        failure = nullptr;
    }
};

COrderedCompressor::COrderedCompressor(tapewrite::Compression compression, int level, int threads, Deliver deliver,
                                       std::size_t maxInflated)
    : m_compression(compression), m_level(level), m_maxInflated(maxInflated), m_window(threads > 1 ? 2 * static_cast<std::size_t>(threads) : 0),
      m_deliver(std::move(deliver)), m_filling(std::make_unique<Batch>())
{
    if (threads > 1) {
        m_threads.reserve(static_cast<std::size_t>(threads));
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { WorkerLoop(); });
    }
}

COrderedCompressor::~COrderedCompressor()
{
    {
        const std::lock_guard lock(m_mutex);
        // Workers return once stop is set, even with batches still queued, so batches that Finish
        // has not delivered are never handed back.
        m_bStop = true;
    }
    m_workReady.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

std::unique_ptr<COrderedCompressor::Batch> COrderedCompressor::NewBatch()
{
    const std::lock_guard lock(m_mutex);
    if (m_spare.empty())
        return std::make_unique<Batch>();
    std::unique_ptr<Batch> batch = std::move(m_spare.back());
    m_spare.pop_back();
    batch->Clear();
    return batch;
}

void COrderedCompressor::PutBlock(const std::uint8_t* data, std::size_t size, std::int64_t tag)
{
    PutEntry(data, size, tag, -1, tapewrite::Compression::None);
}

void COrderedCompressor::PutStoredBlock(const std::uint8_t* stored, std::size_t size, int method,
                                        tapewrite::Compression storedAs, std::int64_t tag)
{
    PutEntry(stored, size, tag, method, storedAs);
}

void COrderedCompressor::PutEntry(const std::uint8_t* data, std::size_t size, std::int64_t tag, int method,
                                  tapewrite::Compression storedAs)
{
    // A batch that already holds something is sent before a block would push it past kBatchBytes.
    // A block larger than that therefore travels in a batch of its own.
    if (!m_filling->entries.empty() && m_filling->data.size() + size > kBatchBytes)
        Submit();
    Batch& batch = *m_filling;
    Batch::Entry entry;
    entry.dataOffset = batch.data.size();
    entry.size = size;
    entry.tag = tag;
    entry.method = method;
    entry.storedAs = storedAs;
    // The bytes are copied, so the caller may reuse its buffer as soon as the call returns.
    batch.data.insert(batch.data.end(), data, data + size);
    batch.entries.push_back(entry);
    if (batch.entries.size() >= kBatchItems || batch.data.size() >= kBatchBytes)
        Submit();
}

void COrderedCompressor::PutTapeMark(std::int64_t tag) { PutMark(false, tag); }

void COrderedCompressor::PutNote(std::int64_t tag) { PutMark(true, tag); }

void COrderedCompressor::PutMark(bool note, std::int64_t tag)
{
    Batch::Entry entry;
    entry.tapeMark = !note;
    entry.note = note;
    entry.tag = tag;
    // Marks carry no bytes and count only toward kBatchItems.
    m_filling->entries.push_back(entry);
    if (m_filling->entries.size() >= kBatchItems)
        Submit();
}

void COrderedCompressor::Finish()
{
    if (!m_filling->entries.empty())
        Submit();
    // Each held batch is waited for in turn. When Finish returns, every item has gone to deliver;
    // otherwise it throws the first stored failure.
    while (DeliverOldest(true)) {
    }
}

void COrderedCompressor::Submit()
{
    std::unique_ptr<Batch> batch = std::move(m_filling);
    if (m_threads.empty()) {
        try {
            Compress(*batch);
        } catch (...) {
            batch->failure = std::current_exception();
        }
        batch->done = true;
        {
            const std::lock_guard lock(m_mutex);
            m_held.push_back(std::move(batch));
        }
        m_filling = NewBatch();
        DeliverOldest(false);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(batch.get());
        m_held.push_back(std::move(batch));
    }
    m_workReady.notify_one();
    m_filling = NewBatch();
    // What is done goes out at once; past the window the oldest is waited for.
    while (DeliverOldest(false)) {
    }
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_held.size() <= m_window)
                break;
        }
        DeliverOldest(true);
    }
}

bool COrderedCompressor::DeliverOldest(bool wait)
{
    Batch* batch = nullptr;
    {
        std::unique_lock lock(m_mutex);
        if (m_held.empty())
            return false;
        if (wait)
            m_batchDone.wait(lock, [&] { return m_held.front()->done; });
        else if (!m_held.front()->done)
            return false;
        batch = m_held.front().get();
    }
    // The batch stays at the front, and held, while it is handed back: a
    // throwing deliver leaves it there for the destructor.
    if (batch->failure)
        std::rethrow_exception(batch->failure);
    for (const Batch::Entry& entry : batch->entries) {
        CItem item;
        item.tapeMark = entry.tapeMark;
        item.note = entry.note;
        item.tag = entry.tag;
        if (entry.late) {
            ProcessLate(batch->data.data() + entry.dataOffset, entry.size, entry.method, entry.storedAs, item);
        } else if (entry.undecodable) {
            item.undecodable = true;
            item.stored = std::span<const std::uint8_t>(batch->data.data() + entry.dataOffset, entry.size);
            item.compression = entry.storedAs;
        } else if (!entry.tapeMark && !entry.note) {
            // Compressed bytes are in out; plain contents are in inflated or data, depending on
            // where the block lives. The spans point into the batch, and the batch goes to the
            // spare list afterwards, so deliver must copy what it keeps before it returns.
            const std::vector<std::uint8_t>& from =
                !entry.plain ? batch->out : entry.inflated ? batch->inflated : batch->data;
            item.stored = std::span<const std::uint8_t>(from.data() + entry.storedOffset, entry.storedSize);
            item.compression = entry.plain ? tapewrite::Compression::None : m_compression;
        }
        m_deliver(item);
    }
    const std::lock_guard lock(m_mutex);
    m_spare.push_back(std::move(m_held.front()));
    m_held.pop_front();
    return true;
}

void COrderedCompressor::Inflate(Batch& batch)
{
    // Each thread keeps its own buffer, and takes a decompressor of the
    // compressor's own for the batch (none outlives the compressor: the
    // decompression libraries may be changed between runs).
    thread_local std::vector<std::uint8_t> buffer;
    std::unique_ptr<CDecompressor> decompressor;
    for (Batch::Entry& entry : batch.entries) {
        // By default an entry's contents are its own bytes in data, which is where a block put
        // plain is compressed from.
        entry.blockOffset = entry.dataOffset;
        entry.blockSize = entry.size;
        if (entry.tapeMark || entry.note || entry.method < 0)
            continue;
        if (!decompressor)
            decompressor = TakeDecompressor();
        // produced goes in as the room in buffer and is used afterwards as the inflated length.
        buffer.resize(m_maxInflated);
        auto produced = static_cast<std::uint32_t>(m_maxInflated);
        // Method 0 and sizes beyond 32 bits count as not inflating, and such a block is handed
        // back exactly as it was stored.
        if (entry.method == 0 || entry.size > UINT32_MAX ||
            !decompressor->Decompress(buffer.data(), &produced, batch.data.data() + entry.dataOffset,
                                      static_cast<std::uint32_t>(entry.size), entry.method)) {
            entry.undecodable = true;
            continue;
        }
        // Once the inflated buffer would pass kBatchInflatedBytes, later blocks are left to be
        // inflated again at delivery. The first block always fits, because the check needs a
        // buffer that already holds something.
        if (!batch.inflated.empty() && batch.inflated.size() + produced > kBatchInflatedBytes) {
            entry.late = true;
            continue;
        }
        entry.inflated = true;
        entry.blockOffset = batch.inflated.size();
        entry.blockSize = produced;
        batch.inflated.insert(batch.inflated.end(), buffer.data(), buffer.data() + produced);
    }
    if (decompressor)
        GiveBackDecompressor(std::move(decompressor));
}

void COrderedCompressor::Compress(Batch& batch)
{
    Inflate(batch);
    const Batch::Entry* last = nullptr;
    for (Batch::Entry& entry : batch.entries) {
        if (entry.tapeMark || entry.note || entry.undecodable || entry.late)
            continue;
        const std::vector<std::uint8_t>& contents = entry.inflated ? batch.inflated : batch.data;
        const std::uint8_t* data = contents.data() + entry.blockOffset;
        const std::size_t size = entry.blockSize;
        if (m_compression == tapewrite::Compression::None) {
            entry.plain = true;
            entry.storedOffset = entry.blockOffset;
            entry.storedSize = size;
            continue;
        }
        // A run of equal blocks is compressed once.
        const std::uint8_t* lastData =
            last == nullptr ? nullptr : (last->inflated ? batch.inflated : batch.data).data() + last->blockOffset;
        // A block equal to the one before it shares that block's compressed bytes in out. If the
        // earlier block was plain, this entry points at its own equal contents, because the two
        // may sit in different buffers.
        if (last != nullptr && last->blockSize == size && std::memcmp(lastData, data, size) == 0) {
            entry.plain = last->plain;
            entry.storedOffset = last->plain ? entry.blockOffset : last->storedOffset;
            entry.storedSize = last->storedSize;
            last = &entry;
            continue;
        }
        thread_local std::vector<std::uint8_t> stored;
        // A block that does not shrink is stored plain, from its own contents.
        if (!CompressOne({data, size}, stored)) {
            entry.plain = true;
            entry.storedOffset = entry.blockOffset;
            entry.storedSize = size;
        } else {
            entry.storedOffset = batch.out.size();
            entry.storedSize = stored.size();
            batch.out.insert(batch.out.end(), stored.begin(), stored.end());
        }
        last = &entry;
    }
}

bool COrderedCompressor::CompressOne(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& out)
{
    // Each thread keeps its own work areas (BlockCompressor.h).
    thread_local tapewrite::BlockCompressor compressor;
    out = m_compression == tapewrite::Compression::HetBzip2 ? compressor.Bzip2(block, m_level)
                                                            : compressor.Zlib(block, m_level);
    // An empty block always counts as compressed, so it is handed back as a compressed stream even
    // though nothing shrank.
    return block.empty() || out.size() < block.size();
}

void COrderedCompressor::ProcessLate(const std::uint8_t* stored, std::size_t size, int method,
                                     tapewrite::Compression storedAs, CItem& item)
{
    // Late entries run on the delivering thread and use member buffers. The next late entry
    // overwrites those buffers, so this item's spans last only until then.
    std::unique_ptr<CDecompressor> decompressor = TakeDecompressor();
    m_lateBlock.resize(m_maxInflated);
    auto produced = static_cast<std::uint32_t>(m_maxInflated);
    // Only a positive method is tried, matching Inflate, where method 0 never inflates.
    const bool inflated = method > 0 &&
                          decompressor->Decompress(m_lateBlock.data(), &produced, stored, static_cast<std::uint32_t>(size), method);
    GiveBackDecompressor(std::move(decompressor));
    if (!inflated) {
        item.undecodable = true;
        item.stored = {stored, size};
        item.compression = storedAs;
        return;
    }
    const std::span<const std::uint8_t> block(m_lateBlock.data(), produced);
    if (m_compression != tapewrite::Compression::None && CompressOne(block, m_lateStored)) {
        item.stored = m_lateStored;
        item.compression = m_compression;
        return;
    }
    item.stored = block;
    item.compression = tapewrite::Compression::None;
}

std::unique_ptr<CDecompressor> COrderedCompressor::TakeDecompressor()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_decompressors.empty()) {
            std::unique_ptr<CDecompressor> decompressor = std::move(m_decompressors.back());
            m_decompressors.pop_back();
            return decompressor;
        }
    }
    return std::make_unique<CDecompressor>();
}

void COrderedCompressor::GiveBackDecompressor(std::unique_ptr<CDecompressor> decompressor)
{
    const std::lock_guard lock(m_mutex);
    m_decompressors.push_back(std::move(decompressor));
}

void COrderedCompressor::WorkerLoop()
{
    for (;;) {
        Batch* batch = nullptr;
        {
            std::unique_lock lock(m_mutex);
            // Stop is checked before the queue, so a worker leaves even while work is waiting.
            m_workReady.wait(lock, [&] { return m_bStop || !m_queue.empty(); });
            if (m_bStop)
                return;
            batch = m_queue.front();
            m_queue.pop_front();
        }
        try {
            Compress(*batch);
        } catch (...) {
            batch->failure = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            // done is set under the mutex before the notify, so a thread in DeliverOldest that
            // checks the predicate sees the change.
            batch->done = true;
        }
        m_batchDone.notify_all();
    }
}
