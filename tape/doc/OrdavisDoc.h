#pragma once
// The browser's document: one open tape image. Opening detects the format,
// walks the chunk headers into the chunk index and the per-file statistics,
// and keeps the image open read-only and exclusively (the fixer cannot cut it
// meanwhile) so that block data can be read on demand. Everything the user
// must see goes through a CMessageSink and a CProgressFactory; nothing here
// knows about windows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/File.h"
#include "tape/doc/ChunkIndex.h"
#include "tape/doc/FileStats.h"
#include "tape/doc/FileStatsTable.h"
#include "tape/doc/InflatedSizeCache.h"
#include "tape/doc/MessageSink.h"
#include "tape/doc/Progress.h"
#include "tape/doc/TapeScan.h"
#include "tape/format/ChunkInfo.h"
#include "utility/Decompress.h"

class CParallelInflate;
class CScanAhead;

// The program-wide settings the document starts with, read once at start-up.
// The document keeps what it was given and is the one to ask from then on:
// the EBCDIC code page in force is the document's (Display Format changes it
// there, and the program stores it from there at exit).
struct COrdavisSettings {
    static constexpr std::uint32_t kDefaultMaxBlockSize = 2097152;

    std::uint32_t dwMaxBlockSize = kDefaultMaxBlockSize;  // block buffer size and largest block
    int m_nDefTextCP = 20924;                             // EBCDIC code page of text and labels
    int m_nAsciiCP = 0;                                   // ASCII side: the system's ANSI page
    int nInflateThreads = 0;  // threads that inflate compressed blocks; 0: InflateThreadCount's choice
};

class COrdavisDoc {
public:
    // sink receives every message box; progress (may be null: no display)
    // creates the scan's progress display. Both must outlive the document.
    // A dwMaxBlockSize whose buffers cannot be allocated falls back to the
    // default, with a warning on standard error.
    COrdavisDoc(const COrdavisSettings& settings, CMessageSink& sink, CProgressFactory* progress = nullptr);
    ~COrdavisDoc();
    COrdavisDoc(const COrdavisDoc&) = delete;
    COrdavisDoc& operator=(const COrdavisDoc&) = delete;

    // --- Opening and closing --------------------------------------------
    // The open hook: empties the document and scans the image at path. On
    // success the path becomes the document's path name.
    [[nodiscard]] bool OnOpenDocument(const std::string& path);
    // The new-document hook: closes the image and empties the document.
    bool OnNewDocument();
    // Closes the image, empties the index, the statistics and the volume
    // label, clears the flag accumulators and the decompression message flag,
    // and loads the decompression libraries again.
    void DeleteContents();
    // When the listing of an opened image runs out of memory: tells the user
    // as a failed open does (error box with the system's text of code),
    // closes the image and empties the document.
    void AbandonOpen(platform::ErrorCode code);
    // The Close command: an empty document; the caller then updates the views.
    void OnFileClose() { OnNewDocument(); }
    // Enable rule of the Close command.
    [[nodiscard]] bool CanClose() const { return GetChunkCount() > 0; }

    // Scans the image: format detection, chunk index, file statistics,
    // damaged-tail trimming. On success the progress display stays up for
    // the pass that continues the open (TakeScanProgress).
    [[nodiscard]] bool ScanTape(const std::string& path);
    // The next scan of ahead's image takes over what ahead found instead of
    // reading the image again. ahead must outlive that scan; the document
    // forgets it once it has scanned any image.
    void SetScanAhead(CScanAhead* ahead) { m_pScanAhead = ahead; }

    [[nodiscard]] bool IsOpen() const { return m_hFile.IsOpen(); }
    // True when path names the open image itself, however spelled: an output
    // there would replace the tape it is made from.
    [[nodiscard]] bool IsImageNamedBy(const std::string& path) const { return m_hFile.IsNamedBy(path); }
    [[nodiscard]] const std::string& GetPathName() const { return m_strPathName; }
    // The open image itself, for a pass that reads its bytes past what the
    // index holds (the salvage). Reads only: the document still holds it.
    [[nodiscard]] platform::File& GetImageFile() { return m_hFile; }

    // --- Chunk index and statistics -------------------------------------
    [[nodiscard]] std::int32_t GetChunkCount() const { return m_arrChunks.Count(); }
    [[nodiscard]] std::int32_t GetFileCount() const { return m_arrFileStats.Size(); }

    // The entry of chunk i, or for i < 0 or i beyond the last chunk the
    // sentinel of GetEndChunk(i). Not owned. The entry is materialised into one
    // of kChunkSlots slots used in turn, so the pointer stays valid until
    // kChunkSlots more GetChunk/GetEndChunk calls; keep a copy (CopyChunk)
    // to hold an entry longer. No other document operation touches these
    // slots. Walking the chunks in order is cheap.
    [[nodiscard]] const CChunkInfo* GetChunk(std::int32_t i);
    // The sentinel entry beyond either end of the index: for i < 0 offset 0,
    // file 0 and six zero header bytes; beyond the last chunk the end of the
    // last chunk's data, its file, and an AWSTAPE header with current length
    // 0 that classifies as ckInvalid. An empty index gives the first form.
    [[nodiscard]] const CChunkInfo* GetEndChunk(std::int32_t i);
    // Copies what GetChunk(i) designates; true for a real entry, false for
    // the sentinel.
    bool CopyChunk(std::int32_t i, CChunkInfo& out);
    // The compact index itself, for walks that want plain values.
    [[nodiscard]] const CChunkIndex& GetChunkIndex() const { return m_arrChunks; }

    // A copy of the statistics of physical file i, or nothing when out of
    // range; the table keeps them packed (tape/doc/FileStatsTable.h).
    [[nodiscard]] std::optional<CFileStats> GetFileStats(std::int32_t i) const { return m_arrFileStats.Get(i); }
    // Replaces all fields of record i; false (nothing changed) when out of range.
    bool SetFileStats(std::int32_t i, const CFileStats& stats) { return m_arrFileStats.Set(i, stats); }
    [[nodiscard]] const CFileStatsTable& GetFileStatsTable() const { return m_arrFileStats; }

    // The format of the open image (tape/format/TapeFormats.h); AWSTAPE
    // when none is open.
    [[nodiscard]] const CTapeFormat& GetTapeFormat() const { return *m_pFormat; }
    [[nodiscard]] std::size_t GetHdrSize() const { return m_pFormat->hdrSize; }
    // The old two-way question, for the tests that still ask it; code asks
    // the descriptor.
    [[nodiscard]] bool IsFakeTape() const { return m_pFormat->headerClass == EHeaderClass::FakeTape; }
    [[nodiscard]] bool HasErrors() const { return m_bErrors; }
    void SetErrors(bool errors = true) { m_bErrors = errors; }
    // True when the last open failed because Cancel was pressed while the
    // image was read.
    [[nodiscard]] bool WasOpenCancelled() const { return m_bOpenCancelled; }
    // The first chunk of the last block when the end of the file cut its
    // data (a copy that stopped early), else -1. That block lists as
    // "(error)" without being read; CutBlockBytes() of its data are there.
    [[nodiscard]] std::int32_t CutBlockChunk() const { return m_nCutBlockChunk; }
    [[nodiscard]] std::int64_t CutBlockBytes() const { return m_nCutBlockBytes; }

    // --- Block data -----------------------------------------------------
    // Reads the block that begins at chunk, joining its chunks and
    // decompressing it where needed. raw/rawLen: the stored bytes of a
    // compressed block, or the bytes there are of a plain block that the
    // end of the file cut (else null, 0); data/dataLen: the block's bytes
    // (else null, 0; on a failed read the bytes read so far). The pointers point
    // into the document's two buffers (or, during a pass that inflates on
    // every core, into its results) and stay valid until the next call.
    bool GetBlockData(std::int32_t chunk, const std::uint8_t*& raw, std::uint32_t& rawLen, const std::uint8_t*& data,
                      std::uint32_t& dataLen);

    // The outcome of GetBlockData(chunk) without the bytes, with the same
    // messages and damage marks: for passes that only measure blocks.
    struct CBlockSize {
        bool ok = false;
        std::uint32_t size = 0;       // GetBlockData's data length
        std::uint32_t storedLen = 0;  // its raw length
    };
    // A compressed block whose method and stored bytes equal those of one of
    // the last few blocks inflated here is not inflated again: a small image
    // can repeat a block that inflates a thousandfold thousands of times.
    [[nodiscard]] CBlockSize GetBlockSize(std::int32_t chunk);
    // Decompression work done since the image was opened: the bytes the
    // inflations produced (a failed one counts as a full block buffer) and
    // their number. Passes poll Cancel by this work.
    [[nodiscard]] std::uint64_t InflatedBytes() const { return m_nInflatedBytes; }
    [[nodiscard]] std::uint64_t InflationCount() const { return m_nInflations; }
    // How many of those inflations threads did ahead (CParallelInflate).
    [[nodiscard]] std::uint64_t InflationsTakenAhead() const { return m_nTakenAhead; }
    // What GetBlockData gives for the block at chunk and those right after
    // it, before end, back to back, where threads inflated them ahead and
    // they are all whole blocks of one chunk that inflated without fault,
    // with the size of each in sizes; no blocks otherwise, and the caller
    // goes on with GetBlockData. The bytes stay valid until the next block
    // read.
    struct CInflatedRun {
        const std::uint8_t* data = nullptr;
        std::size_t bytes = 0;
        std::int32_t blocks = 0;
    };
    [[nodiscard]] CInflatedRun TakeInflatedRun(std::int32_t chunk, std::int32_t end,
                                               std::vector<std::uint32_t>& sizes);
    // While set, the blocks this document inflates are taken from ahead's
    // results where it has them (CParallelInflate sets and clears it).
    void SetParallelInflate(CParallelInflate* ahead) { m_pParallelInflate = ahead; }
    [[nodiscard]] int GetInflateThreads() const { return m_nInflateThreads; }
    // Reads count bytes of the image at offset as they lie, for walks that
    // take many small blocks at once; got tells how many there were. Safe
    // from several threads at once while the image stays open.
    [[nodiscard]] bool ReadImage(std::int64_t offset, std::uint8_t* out, std::size_t count, std::size_t* got)
    {
        return m_hFile.ReadAt(offset, out, count, got);
    }

    // --- Settings and services ------------------------------------------
    // The block buffer size in force (dwMaxBlockSize, or the default when
    // the configured size could not be allocated).
    [[nodiscard]] std::uint32_t GetMaxBlockSize() const { return m_dwMaxBlockSize; }
    [[nodiscard]] int GetEbcdicCodePage() const { return m_nDefTextCP; }
    // The Display Format dialog changes the EBCDIC code page while running.
    void SetEbcdicCodePage(int codePage) { m_nDefTextCP = codePage; }
    [[nodiscard]] int GetAsciiCodePage() const { return m_nAsciiCP; }
    [[nodiscard]] CMessageSink& GetMessageSink() { return m_sink; }

    // --- What the scan and the labels found -------------------------------
    // The VOL1 label text, empty if none. The listing pass sets it when it
    // meets the label.
    [[nodiscard]] const std::string& GetVolumeLabel() const { return m_strVolLabel; }
    void SetVolumeLabel(std::string label) { m_strVolLabel = std::move(label); }
    // OR of flags byte 1 (byte 2) of every header the scan read; 0 on FakeTape.
    [[nodiscard]] std::uint8_t GetFlags1Seen() const { return m_nFlags1Seen; }
    [[nodiscard]] std::uint8_t GetFlags2Seen() const { return m_nFlags2Seen; }

    // --- The progress display of an open ----------------------------------
    // A successful scan leaves its display up, so that the pass that goes on
    // with the open shows in the same place: that pass takes it over here and
    // takes it down when done. Null when the document holds none.
    [[nodiscard]] std::unique_ptr<CProgressJob> TakeScanProgress() { return std::move(m_pProgressDlg); }
    // Takes the scan's display down, for an open that goes on with no pass.
    void CloseScanProgress() { DestroyProgress(); }
    [[nodiscard]] bool HoldsScanProgress() const { return m_pProgressDlg != nullptr; }

    static constexpr int kChunkSlots = 4;

private:
    // Gives true when the index still ends with a complete block or a
    // tapemark after dropping the incomplete block at its end.
    bool TrimDamagedTail(CFileStats& stats, const std::string& path);
    // After the trimming of an image whose last chunk's data the end of the
    // file cut: when that chunk ended a block, the block stays (listed as
    // "(error)") and the statistics count only the bytes that are there.
    void KeepCutBlock(CFileStats& stats, std::int64_t missingBytes);
    // Opens the scan's progress display with its caption.
    void OpenProgress(const std::string& path);
    // Waits for a scan ahead of the image behind the progress display and
    // takes its walk over: the open's result, or nothing when the worker
    // could not begin a walk and the image must be opened here.
    [[nodiscard]] std::optional<bool> TakeScanAhead(CScanAhead& ahead, const std::string& path);
    // Takes a finished walk over: the index and the statistics, the
    // damaged-tail trimming, the error report, the image handle.
    [[nodiscard]] bool FinishScan(platform::File& file, CTapeScan& scan, EScanEnd end, const std::string& path);
    // Tells the user (error box), closes scanFile and the image; gives false.
    bool ReportOpenError(platform::File* scanFile, const std::string& path, const std::string& text);
    void DestroyProgress();
    void AllocateBuffers(std::uint32_t size);
    void LoadDecompressors();
    void ShowDecompressionMessage(const std::string& text);
    enum class EStored { NotABlock, GaveUp, Plain, Compressed };
    // The stored bytes of a block, read into m_pReadBuf and joined, or
    // those a pass that inflates on every core read and joined already.
    struct CStoredBlock {
        EStored kind = EStored::NotABlock;
        const std::uint8_t* bytes = nullptr;  // valid until the next block is read
        std::uint32_t length = 0;  // bytes read (so far, when it gave up)
        bool shortRead = false;
        bool zlib = false;
        bool het = false;
    };
    // Reads and joins the chunks of the block beginning at chunk.
    [[nodiscard]] CStoredBlock ReadStoredBlock(std::int32_t chunk);
    [[nodiscard]] static int DecompressMethod(const CStoredBlock& block)
    {
        return block.zlib ? kDecompressZlib : kDecompressBzip2;
    }
    // Whether the compressed block can be inflated here; when not, tells the
    // user once per image.
    [[nodiscard]] bool CanDecompress(const CStoredBlock& block);
    // Inflates the stored block of chunk into m_pInflateBuf, or takes what
    // m_pParallelInflate made of it (data: where the bytes are, when
    // needBytes); a failure marks the document damaged and gives produced 0.
    [[nodiscard]] bool Inflate(std::int32_t chunk, const CStoredBlock& block, bool needBytes, std::uint32_t& produced,
                               const std::uint8_t*& data);
    // Reads block data at offset: small reads are served from a window of
    // the image read in one go, so that walking many small compressed blocks
    // does not cost a system call each; large ones go straight to the file.
    // Gives the results of m_hFile.ReadAt.
    [[nodiscard]] bool ReadData(std::int64_t offset, std::uint8_t* out, std::size_t count, std::size_t* got);
    void ForgetWindow() { m_nWindowLen = 0; m_bWindowAtEnd = false; }
    // The next slot, holding a header object of the wanted format.
    CChunkInfo& NextSlot(const CTapeFormat& format);

    CMessageSink& m_sink;
    CProgressFactory* m_pProgressFactory;
    std::unique_ptr<CProgressJob> m_pProgressDlg;
    std::uint32_t m_dwMaxBlockSize;
    int m_nDefTextCP;
    int m_nAsciiCP;

    std::string m_strVolLabel;
    std::uint8_t m_nFlags1Seen = 0;
    std::uint8_t m_nFlags2Seen = 0;
    bool m_bZlibLoaded = false;
    bool m_bBzip2Loaded = false;
    bool m_bDecompMsgShown = false;  // once per image

    const CTapeFormat* m_pFormat = &kAwsTapeFormat;
    bool m_bErrors = false;
    bool m_bOpenCancelled = false;
    std::int32_t m_nCutBlockChunk = -1;
    std::int64_t m_nCutBlockBytes = 0;
    std::unique_ptr<std::uint8_t[]> m_pReadBuf;
    std::unique_ptr<std::uint8_t[]> m_pInflateBuf;
    platform::File m_hFile;
    static constexpr std::size_t kWindowSize = 256 * 1024;
    static constexpr std::size_t kDirectRead = 16 * 1024;  // reads this large skip the window
    std::unique_ptr<std::uint8_t[]> m_pWindow;
    std::int64_t m_nWindowStart = 0;
    std::size_t m_nWindowLen = 0;
    bool m_bWindowAtEnd = false;  // the window's read met the end of the image
    std::string m_strPathName;
    CScanAhead* m_pScanAhead = nullptr;  // not owned
    CInflatedSizeCache m_sizeCache;
    std::uint64_t m_nInflatedBytes = 0;
    std::uint64_t m_nInflations = 0;
    std::uint64_t m_nTakenAhead = 0;
    int m_nInflateThreads = 0;
    CParallelInflate* m_pParallelInflate = nullptr;  // not owned
    CChunkIndex m_arrChunks;
    CFileStatsTable m_arrFileStats;

    CChunkInfo m_slots[kHeaderClassCount][kChunkSlots];  // [header class][slot]
    int m_nNextSlot = 0;
};
