#pragma once
// Compresses the blocks of a tape on every core and hands them back in tape
// order. The caller's thread puts blocks and tapemarks in; they are copied
// into batches of neighbouring items, worker threads compress each batch's
// blocks, and the caller's thread hands the finished batches, oldest first,
// to the deliver function as it goes on putting. A block may come as it was
// stored compressed: it is inflated first, on the same threads, and handed
// back as it was where it does not inflate. A note is an item of the
// caller's own, handed back in its place among the others. A block that compressing
// does not make smaller is handed back as it is, to be stored plain: the
// image never grows past its data, and a reader's block buffer that holds
// the data holds the stored block too. An empty block is the exception: only
// a compressed stream can hold it.
//
// Memory stays bounded: at most two batches per thread are held, each of at
// most kBatchBytes of data (or one block) and kBatchItems items. What a
// batch's compressed blocks inflate to is held up to kBatchInflatedBytes;
// a block past that is inflated again, alone, when it is handed back (a tape
// of large blocks that compress a thousandfold would otherwise need hundreds
// of megabytes).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "tape/write/TapeFormat.h"

class CDecompressor;

class COrderedCompressor {
public:
    static constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
    static constexpr std::size_t kBatchItems = 256;
    static constexpr std::size_t kBatchInflatedBytes = std::size_t{16} << 20;

    // One block, tapemark or note as handed back.
    struct CItem {
        bool tapeMark = false;
        bool note = false;
        std::span<const std::uint8_t> stored;  // valid during the deliver call
        tapewrite::Compression compression = tapewrite::Compression::None;
        // A block put compressed that did not inflate: stored is what was
        // put, compression how it was stored.
        bool undecodable = false;
        std::int64_t tag = 0;  // what the caller gave with it
    };
    using Deliver = std::function<void(const CItem&)>;

    // compression: a zlib or bzip2 kind, or None to hand blocks back plain
    // (inflated where they came compressed); level: zlib's 1..9 (-1 its
    // default) or bzip2's block size 1..9. threads: 1 compresses on the
    // caller's thread as items are put. deliver runs on the caller's thread,
    // inside the Put calls and Finish; what it throws comes out of them, as
    // does a failure to compress. maxInflated: the most bytes a block put
    // compressed may inflate to.
    COrderedCompressor(tapewrite::Compression compression, int level, int threads, Deliver deliver,
                       std::size_t maxInflated = 0);
    // Stops the threads; items not handed back are dropped.
    ~COrderedCompressor();
    COrderedCompressor(const COrderedCompressor&) = delete;
    COrderedCompressor& operator=(const COrderedCompressor&) = delete;

    void PutBlock(const std::uint8_t* data, std::size_t size, std::int64_t tag);
    // A block as stored: a zlib or bzip2 stream (method kDecompressZlib or
    // kDecompressBzip2 of utility/Decompress.h; 0 for one nothing here
    // inflates), stored as storedAs says.
    void PutStoredBlock(const std::uint8_t* stored, std::size_t size, int method, tapewrite::Compression storedAs,
                        std::int64_t tag);
    void PutTapeMark(std::int64_t tag);
    void PutNote(std::int64_t tag);
    // Hands back everything put so far.
    void Finish();

private:
    struct Batch;

    void Submit();
    // Hands back the oldest batch, waiting for it when wait says so; false
    // when there was none to hand back.
    bool DeliverOldest(bool wait);
    void Inflate(Batch& batch);
    void Compress(Batch& batch);
    // Compresses one block's contents as the batch's workers do: the stored
    // bytes into out, or false where it is to be stored plain.
    [[nodiscard]] bool CompressOne(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& out);
    // A block the workers left for later (past kBatchInflatedBytes), made
    // ready on the caller's thread as it is handed back.
    [[nodiscard]] std::unique_ptr<CDecompressor> TakeDecompressor();
    void GiveBackDecompressor(std::unique_ptr<CDecompressor> decompressor);
    void ProcessLate(const std::uint8_t* stored, std::size_t size, int method, tapewrite::Compression storedAs,
                     CItem& item);
    void WorkerLoop();
    std::unique_ptr<Batch> NewBatch();

    void PutEntry(const std::uint8_t* data, std::size_t size, std::int64_t tag, int method,
                  tapewrite::Compression storedAs);
    void PutMark(bool note, std::int64_t tag);

    const tapewrite::Compression m_compression;
    const int m_level;
    const std::size_t m_maxInflated;
    const std::size_t m_window;  // batches held at most
    Deliver m_deliver;

    std::unique_ptr<Batch> m_filling;
    std::mutex m_mutex;
    std::condition_variable m_workReady;  // a batch was queued, or stop
    std::condition_variable m_batchDone;  // a worker finished a batch
    std::deque<std::unique_ptr<Batch>> m_held;  // tape order
    std::deque<Batch*> m_queue;                 // waiting for a worker
    std::vector<std::unique_ptr<Batch>> m_spare;
    bool m_bStop = false;
    std::vector<std::thread> m_threads;
    // Decompressors not in use; each thread takes one for a batch.
    std::vector<std::unique_ptr<CDecompressor>> m_decompressors;
    std::vector<std::uint8_t> m_lateBlock;   // ProcessLate's work areas
    std::vector<std::uint8_t> m_lateStored;
};
