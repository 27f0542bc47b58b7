#pragma once
// Inflating the compressed blocks of a tape on every core while a pass walks
// the tape in order on its own thread. The pass's thread reads the chunk
// index ahead of the pass and cuts the compressed blocks it finds into
// batches of neighbouring blocks; worker threads read each batch's stretch
// of the image in one go and inflate its blocks; the pass takes the results
// block by block in tape order through the document's own block reads
// (COrdavisDoc::ReadStoredBlock and Inflate), which keep doing everything
// else as with one core: the messages, the damage marks, the size cache, the
// counts of inflated bytes that pace Cancel and progress. The stored bytes
// of a block the threads read whole, joined by the rules the document's
// reads follow, serve the document as its own read; a result is handed over
// only for those very bytes (or equal ones) and the method the document
// found. Anything else (a block the walk did not take, a read that fell
// short, a batch cut off) the document reads and inflates itself.
//
// The pass's side costs next to nothing per block: a batch is done before
// the pass takes anything from it, and stays put until the pass goes on to
// the next one, so that only that step takes the lock.
//
// Memory stays bounded: at most two batches per thread are held, each a
// stretch of at most kSpanBytes of the image (or one block) and, when the
// blocks' bytes are kept, at most kBytesOutputLimit of them plus one block.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class COrdavisDoc;

// Threads to inflate with: setting when above 0, else the number in the
// environment variable ORDAVIS_INFLATE_THREADS when it is one above 0, else
// the machine's cores (at least 1).
[[nodiscard]] int InflateThreadCount(int setting);

class CParallelInflate {
public:
    static constexpr const char* kThreadsVariable = "ORDAVIS_INFLATE_THREADS";
    static constexpr std::size_t kSpanBytes = 256 * 1024;
    static constexpr std::uint64_t kBytesOutputLimit = std::uint64_t{4} << 20;

    // What the pass needs of each block: its size and whether it inflated
    // (Sizes), or its bytes as well (Bytes).
    enum class EKeep { Sizes, Bytes };

    struct CResult {
        bool ok = false;
        std::uint32_t size = 0;                // bytes produced; 0 when it failed
        const std::uint8_t* data = nullptr;    // the bytes, when kept and ok
    };

    // Inflates ahead the compressed blocks that begin at chunks from to
    // to - 1 of doc's open image on `threads` threads in all, the pass's own
    // among them, and makes doc's block reads take the results. Stops the
    // threads (promptly: they look between blocks) and lets doc go when
    // destroyed. Not for FakeTape images, which hold no compressed blocks.
    CParallelInflate(COrdavisDoc& doc, EKeep keep, int threads, std::int32_t from, std::int32_t to);
    ~CParallelInflate();
    CParallelInflate(const CParallelInflate&) = delete;
    CParallelInflate& operator=(const CParallelInflate&) = delete;

    // One for a pass over chunks from to to - 1 of doc when doc's image can
    // gain from it (more than one thread, not FakeTape); else null, and the
    // pass inflates every block on its own thread.
    [[nodiscard]] static std::unique_ptr<CParallelInflate> Start(COrdavisDoc& doc, EKeep keep, std::int32_t from,
                                                                 std::int32_t to);

    struct CStored {
        const std::uint8_t* bytes = nullptr;
        std::uint32_t length = 0;
    };
    // The stored bytes of the compressed block at chunk as a thread read
    // and joined them, by the rules the document's own reads follow, when
    // it read the whole block; else nothing, and the caller reads the block
    // itself. bytes stays valid as Take's data does. Called by the pass's
    // thread only.
    [[nodiscard]] std::optional<CStored> Stored(std::int32_t chunk);

    // What inflating the block at chunk gave, when it was inflated ahead
    // from these very stored bytes by this method; else nothing, and the
    // caller inflates the block itself. needBytes: the caller wants the bytes
    // too (never given when only sizes are kept). data stays valid until
    // Take is asked for a later block or this object goes. Called by the
    // pass's thread only.
    [[nodiscard]] std::optional<CResult> Take(std::int32_t chunk, int method, const std::uint8_t* stored,
                                              std::uint32_t storedLen, bool needBytes);

    struct CRun {
        const std::uint8_t* data = nullptr;
        std::size_t bytes = 0;
        std::int32_t blocks = 0;
    };
    // The block at chunk and those right after it on the tape, before end,
    // as far as they are whole blocks of one chunk each that the threads
    // inflated without fault and the batch holding chunk goes: their bytes
    // lie back to back from data, and stay valid as Take's data does;
    // sizes gets the size of each. No blocks when the block at chunk is not
    // such a block; the caller then takes it block by block. Only when the
    // blocks' bytes are kept. Called by the pass's thread only.
    [[nodiscard]] CRun TakeRun(std::int32_t chunk, std::int32_t end, std::vector<std::uint32_t>& sizes);

private:
    struct Entry;
    struct Batch;
    struct Worker;

    // Fills the window with batches up to its size, from the walk's place.
    void Refill();
    // Cuts the next batch from the index at the walk's place; false when the
    // walk found no compressed block this time.
    bool BuildBatch(Batch& batch);
    // Reads the batch's stretch of the image and inflates its blocks; the
    // blocks it cannot get to for want of memory stay undone.
    // The blocks not inflated by deadline stay undone as well.
    void Process(Batch& batch, Worker& worker, std::chrono::steady_clock::time_point deadline);
    void ReadAndInflate(Batch& batch, Worker& worker, std::chrono::steady_clock::time_point deadline);
    void Inflate(Batch& batch, Worker& worker, std::chrono::steady_clock::time_point deadline);
    void WorkerLoop();
    // The entry of the block at chunk in the batch that holds it, or null.
    [[nodiscard]] const Entry* EntryOf(std::int32_t chunk);
    // Makes the batch that holds chunk the pass's own, done, once the
    // batches before it are let go; null when no batch holds it.
    Batch* Reach(std::int32_t chunk);
    [[nodiscard]] Batch* FirstQueued() const;
    void StartWorkers();

    COrdavisDoc& m_doc;
    const EKeep m_keep;
    const int m_nThreads;
    const std::uint32_t m_nMaxBlock;
    const std::int32_t m_nEnd;
    std::int32_t m_nWalk;  // the next chunk the walk looks at
    std::size_t m_nWindow;  // batches held at most

    std::mutex m_mutex;
    std::condition_variable m_workReady;   // a batch was queued, or stop
    std::condition_variable m_batchDone;   // a worker finished a batch
    std::deque<std::unique_ptr<Batch>> m_window;  // tape order
    std::vector<std::unique_ptr<Batch>> m_spare;  // done with, for reuse
    int m_nIdle = 0;
    bool m_bPassWaiting = false;
    std::int32_t m_nGaveUpOn = -1;  // first chunk of the batch the pass stopped waiting for
    std::atomic<bool> m_bStop{false};
    // The largest ratio of inflated to stored bytes seen: batches are cut so
    // that the bytes they are expected to give stay within bounds.
    std::atomic<std::uint32_t> m_nRatio;
    Batch* m_pCurrent = nullptr;  // done, in m_window: the batch the pass takes results from
    std::size_t m_nCursor = 0;    // the entry of m_pCurrent the pass took last, or the one after
    std::unique_ptr<Worker> m_passWorker;  // the pass's thread, when it inflates a batch itself
    std::vector<std::thread> m_threads;
};
