#include "tape/convert/OrderedCompressor.h"

#include <algorithm>
#include <cstring>

#include "tape/write/BlockCompressor.h"

struct COrderedCompressor::Batch {
    struct Entry {
        bool tapeMark = false;
        std::size_t dataOffset = 0;  // in data
        std::size_t size = 0;
        std::int64_t tag = 0;
        // What compressing gave: where the stored bytes are in out (or, for
        // a block left plain, in data) and how it is stored.
        bool plain = false;
        std::size_t storedOffset = 0;
        std::size_t storedSize = 0;
    };
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> out;
    std::vector<Entry> entries;
    bool done = false;
    std::exception_ptr failure;

    void Clear()
    {
        data.clear();
        out.clear();
        entries.clear();
        done = false;
        failure = nullptr;
    }
};

COrderedCompressor::COrderedCompressor(tapewrite::Compression compression, int level, int threads, Deliver deliver)
    : m_compression(compression), m_level(level), m_window(threads > 1 ? 2 * static_cast<std::size_t>(threads) : 0),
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
    if (!m_filling->entries.empty() && m_filling->data.size() + size > kBatchBytes)
        Submit();
    Batch& batch = *m_filling;
    Batch::Entry entry;
    entry.dataOffset = batch.data.size();
    entry.size = size;
    entry.tag = tag;
    batch.data.insert(batch.data.end(), data, data + size);
    batch.entries.push_back(entry);
    if (batch.entries.size() >= kBatchItems || batch.data.size() >= kBatchBytes)
        Submit();
}

void COrderedCompressor::PutTapeMark(std::int64_t tag)
{
    Batch::Entry entry;
    entry.tapeMark = true;
    entry.tag = tag;
    m_filling->entries.push_back(entry);
    if (m_filling->entries.size() >= kBatchItems)
        Submit();
}

void COrderedCompressor::Finish()
{
    if (!m_filling->entries.empty())
        Submit();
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
        item.tag = entry.tag;
        if (!entry.tapeMark) {
            const std::vector<std::uint8_t>& from = entry.plain ? batch->data : batch->out;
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

void COrderedCompressor::Compress(Batch& batch)
{
    // Each thread keeps its own work areas (BlockCompressor.h).
    thread_local tapewrite::BlockCompressor compressor;
    const Batch::Entry* last = nullptr;
    for (Batch::Entry& entry : batch.entries) {
        if (entry.tapeMark)
            continue;
        const std::uint8_t* data = batch.data.data() + entry.dataOffset;
        // A run of equal blocks is compressed once.
        if (last != nullptr && last->size == entry.size &&
            std::memcmp(batch.data.data() + last->dataOffset, data, entry.size) == 0) {
            entry.plain = last->plain;
            entry.storedOffset = last->plain ? entry.dataOffset : last->storedOffset;
            entry.storedSize = last->storedSize;
            last = &entry;
            continue;
        }
        const std::span<const std::uint8_t> block(data, entry.size);
        const std::vector<std::uint8_t> stored = m_compression == tapewrite::Compression::HetBzip2
                                                     ? compressor.Bzip2(block, m_level)
                                                     : compressor.Zlib(block, m_level);
        if (entry.size > 0 && stored.size() >= entry.size) {
            entry.plain = true;
            entry.storedOffset = entry.dataOffset;
            entry.storedSize = entry.size;
        } else {
            entry.storedOffset = batch.out.size();
            entry.storedSize = stored.size();
            batch.out.insert(batch.out.end(), stored.begin(), stored.end());
        }
        last = &entry;
    }
}

void COrderedCompressor::WorkerLoop()
{
    for (;;) {
        Batch* batch = nullptr;
        {
            std::unique_lock lock(m_mutex);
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
            batch->done = true;
        }
        m_batchDone.notify_all();
    }
}
