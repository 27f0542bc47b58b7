/*
 * Opens a tape image into a chunk index and per-file statistics, then serves chunk headers and
 * block contents from them. Opening runs DeleteContents and then ScanTape, which either adopts a
 * matching scan started ahead of time or detects the format and scans the file itself under a
 * progress display. Both ways end in FinishScan, which takes over the index and statistics, trims
 * a damaged tail and keeps the scan's exclusive file handle. Block reads go through
 * ReadStoredBlock, which gathers a block's chunks into the read buffer through a read-ahead
 * window, and Inflate, which first asks ParallelInflate, when present, for the threads' result.
 * Messages reach the user through the sink, and m_bErrors records that something went wrong.
 */
#include "tape/doc/OrdavisDoc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <utility>

#include "platform/ErrorCodes.h"
#include "tape/doc/ParallelInflate.h"
#include "tape/doc/ScanAhead.h"
#include "tape/format/AWS.h"
#include "tape/format/ChunkWalker.h"
#include "tape/format/FKT.h"
#include "tape/format/SIMH.h"
#include "utility/Decompress.h"
#include "utility/ErrorText.h"

namespace {

constexpr const char* kErrorCaption = "  ERROR";
constexpr const char* kWarningCaption = "  *WARNING*";
// Names every format the browser reads, in the order of kTapeFormats.
std::string UnsupportedFormatText()
{
    std::string text = "Unsupported file format: is neither ";
    constexpr std::size_t count = std::size(kTapeFormats);
    // The two formats of old were named FakeTape first; the words stay.
    for (std::size_t i = 0; i < count; ++i) {
        // Walks kTapeFormats backwards: with three formats A, B and C the text reads "is neither C
        // format, B format nor A format."
        const CTapeFormat& format = *kTapeFormats[count - 1 - i];
        if (i > 0)
            text += i + 1 == count ? " nor " : ", ";
        text += format.name;
        text += " format";
    }
    return text + ".";
}
constexpr const char* kHardwareCompressed =
    "ERROR: Non-Hercules or non-ZLIB compressed. Data decompression not possible.";

std::string OpenErrorText(const std::string& path, const std::string& message)
{
    return "An error occurred opening or accessing the file:\n\n   \"" + path + "\"\n\nMessage:\n\n   " + message;
}

// Why the image could not be opened. A directory is refused as the system
// refuses anything but a file (access denied), and is named for what it is.
std::string OpenFailureText(const std::string& path, platform::ErrorCode code)
{
    // The error code of is_directory is ignored: a failed check just keeps the system's text.
    std::error_code ignored;
    if (code == platform::kErrorAccessDenied && std::filesystem::is_directory(path, ignored))
        return "The path names a directory, not a tape image file.";
    return FormatLastError(code);
}

// Stands in when no progress display can be shown: a job without a display
// is never cancelled.
class CSilentProgress final : public CProgressJob {
public:
    void SetCaption(const std::string&) override {}
    int SetBounds(int, int) override { return 0; }
    int SetPosition(int pos) override { return std::exchange(m_nPos, pos); }
    // Never reports a cancel.
    int PollCancel() override { return 0; }
    void DestroyWindow() override {}

private:
    int m_nPos = 0;
};

// The scan's percentages and cancel polls, passed to the progress display.
class CProgressListener final : public CScanListener {
public:
    explicit CProgressListener(CProgressJob& job) : m_job(job) {}
    void Percent(int percent) override { m_job.SetPosition(percent); }
    bool Cancelled() override { return m_job.PollCancel() != 0; }

private:
    CProgressJob& m_job;
};

// Header objects on the stack for the queries on one raw header image.
class CLocalHdr {
public:
    CChunkHdr& Load(const CTapeFormat& format, const std::uint8_t* raw)
    {
        // Picks the header object of the format's class, AWSTAPE by default; the returned
        // reference points into this object and is overwritten by the next Load.
        CChunkHdr* hdr = &m_aws;
        switch (format.headerClass) {
        case EHeaderClass::FakeTape: hdr = &m_fkt; break;
        case EHeaderClass::Simh: hdr = &m_simh; break;
        case EHeaderClass::Aws: break;
        }
        hdr->LoadHdr(raw);
        return *hdr;
    }

private:
    CAWSChunkHdr m_aws;
    CFKTChunkHdr m_fkt;
    CSimhChunkHdr m_simh;
};

}  // namespace

COrdavisDoc::COrdavisDoc(const COrdavisSettings& settings, CMessageSink& sink, CProgressFactory* progress)
    : m_sink(sink),
      m_pProgressFactory(progress),
      m_dwMaxBlockSize(settings.dwMaxBlockSize),
      m_nDefTextCP(settings.m_nDefTextCP),
      m_nAsciiCP(settings.m_nAsciiCP),
      m_nInflateThreads(settings.nInflateThreads)
{
    AllocateBuffers(settings.dwMaxBlockSize);
    // Each header class gets kChunkSlots header objects of its own, so GetChunk can hand out
    // headers of any format without allocating.
    for (const CTapeFormat* format : kTapeFormats)
        for (int slot = 0; slot < kChunkSlots; ++slot)
            m_slots[static_cast<std::size_t>(format->headerClass)][slot].m_pHdr = MakeChunkHdr(nullptr, *format);
    LoadDecompressors();
}

COrdavisDoc::~COrdavisDoc() { DestroyProgress(); }

void COrdavisDoc::AllocateBuffers(std::uint32_t size)
{
    // nothrow allocations: a size the system refuses is handled below instead of throwing.
    m_pReadBuf.reset(new (std::nothrow) std::uint8_t[size]);
    m_pInflateBuf.reset(new (std::nothrow) std::uint8_t[size]);
    if (m_pReadBuf && m_pInflateBuf) {
        // m_dwMaxBlockSize always matches the buffers actually held.
        m_dwMaxBlockSize = size;
        return;
    }
    m_pReadBuf.reset();
    m_pInflateBuf.reset();
    // The default itself failed, so there is nothing left to fall back to, and the recursion below
    // stops after one step.
    if (size == COrdavisSettings::kDefaultMaxBlockSize) {
        // Not even the default fits: no block can be read, but browsing the
        // index still works.
        std::fprintf(stderr, "Ordavis64: warning: cannot allocate block buffers of %u bytes\n", size);
        // With a maximum of 0, ReadStoredBlock gives up on every chunk that has data, so nothing
        // is written past the 1-byte buffers.
        m_dwMaxBlockSize = 0;
        m_pReadBuf.reset(new (std::nothrow) std::uint8_t[1]);
        m_pInflateBuf.reset(new (std::nothrow) std::uint8_t[1]);
        return;
    }
    std::fprintf(stderr,
                 "Ordavis64: warning: dwMaxBlockSize %u cannot be allocated; using the default of %u bytes\n",
                 size, COrdavisSettings::kDefaultMaxBlockSize);
    // Retries once with the default size; the branch above prevents a further retry.
    AllocateBuffers(COrdavisSettings::kDefaultMaxBlockSize);
}

void COrdavisDoc::LoadDecompressors()
{
    m_bZlibLoaded = Load_ZLIB_DLL();
    m_bBzip2Loaded = Load_BZIP2_DLL();
}

void COrdavisDoc::DestroyProgress()
{
    if (m_pProgressDlg) {
        m_pProgressDlg->DestroyWindow();
        m_pProgressDlg.reset();
    }
}

bool COrdavisDoc::OnOpenDocument(const std::string& path)
{
    // Clears the previous image before scanning; m_strPathName is set only when the scan succeeds.
    DeleteContents();
    const bool ok = ScanTape(path);
    m_strPathName = ok ? path : std::string();
    return ok;
}

bool COrdavisDoc::OnNewDocument()
{
    m_hFile.Close();
    DeleteContents();
    m_strPathName.clear();
    return true;
}

void COrdavisDoc::DeleteContents()
{
    m_hFile.Close();
    m_strVolLabel.clear();
    m_nFlags1Seen = 0;
    m_nFlags2Seen = 0;
    m_nCutBlockChunk = -1;
    m_nCutBlockBytes = 0;
    m_arrChunks.Reset(*m_pFormat);
    m_arrFileStats.Clear();
    // The decompression libraries are loaded again for each document, and the once-per-document
    // decompression message may show again.
    LoadDecompressors();
    m_bDecompMsgShown = false;
    m_sizeCache.Clear();
    m_nInflatedBytes = 0;
    m_nInflations = 0;
    m_nTakenAhead = 0;
}

void COrdavisDoc::AbandonOpen(platform::ErrorCode code)
{
    (void)ReportOpenError(nullptr, m_strPathName, FormatLastError(code));
    OnNewDocument();
}

bool COrdavisDoc::ReportOpenError(platform::File* scanFile, const std::string& path, const std::string& text)
{
    m_bErrors = true;
    // Every caller returns this false, so a failure ends the open in one statement.
    m_sink.ShowMessage(EMessageIcon::Error, kErrorCaption, OpenErrorText(path, text));
    if (scanFile)
        scanFile->Close();
    m_hFile.Close();
    return false;
}

bool COrdavisDoc::TrimDamagedTail(CFileStats& stats, const std::string& path)
{
    m_bErrors = true;
    CLocalHdr local;
    // Drops chunks from the end until the last one closes a block; returns false, with no warning,
    // when none does and the index is emptied.
    while (!m_arrChunks.Empty()) {
        const CChunkEntry last = m_arrChunks.Get(m_arrChunks.Count() - 1);
        const CChunkHdr& hdr = local.Load(*m_pFormat, last.m_raw.data());
        if (EndsBlock(hdr.ChunkKind())) {
            m_sink.ShowMessage(EMessageIcon::Warning, kWarningCaption,
                               OpenErrorText(path, FormatLastError(platform::kErrorInvalidData)) +
                                   "\n\nFile open processing aborted. The tape appears to be damaged.\n"
                                   "Attempting to use this tape may produce unpredictable results.\n"
                                   "Not all data will be displayed. Only valid data will be shown.");
            return true;
        }
        // Part of a block whose end never came.
        stats.m_nTotalBytes -= static_cast<std::int64_t>(hdr.HdrSize()) + hdr.CurLen() +
                               static_cast<std::int64_t>(hdr.TrailerSize());
        stats.m_nDataBytes -= hdr.CurLen();
        stats.m_nChunks -= 1;
        m_arrChunks.PopBack();
    }
    return false;
}

void COrdavisDoc::KeepCutBlock(CFileStats& stats, std::int64_t missingBytes)
{
    // The scan counted all the bytes the last chunk's header claims; the ones beyond the end of
    // the file come off both totals.
    stats.m_nTotalBytes -= missingBytes;
    stats.m_nDataBytes -= missingBytes;
    // Back from the cut chunk to the beginning of its block.
    CLocalHdr local;
    std::int64_t stored = 0;
    const std::int32_t last = m_arrChunks.Count() - 1;
    for (std::int32_t chunk = last; chunk >= 0; --chunk) {
        const CChunkEntry entry = m_arrChunks.Get(chunk);
        const CChunkHdr& hdr = local.Load(*m_pFormat, entry.m_raw.data());
        stored += hdr.CurLen();
        const int kind = hdr.ChunkKind();
        // Example: a begin chunk of 100 bytes, a middle of 100 and a last end chunk claiming 100
        // with 60 missing give stored 300, so the begin chunk gets m_nCutBlockBytes 240.
        if (kind == ckBlockBegin || (kind == ckWholeBlock && chunk == last)) {
            m_nCutBlockChunk = chunk;
            m_nCutBlockBytes = stored - missingBytes;
            return;
        }
        // Only middles may lie in between, and only the last chunk may be the block's end.
        if (kind != ckBlockMiddle && !(kind == ckBlockEnd && chunk == last))
            return;  // an end whose beginning is missing lists as no block
    }
}

bool COrdavisDoc::ScanTape(const std::string& path)
{
    m_hFile.Close();
    m_bErrors = false;
    m_bOpenCancelled = false;

    // The scan ahead is taken once: m_pScanAhead is null afterwards whatever happens.
    if (CScanAhead* ahead = std::exchange(m_pScanAhead, nullptr); ahead != nullptr) {
        if (ahead->Path() == path) {
            // No value means the scan ahead could not serve this path, and the document opens the
            // file itself below.
            const std::optional<bool> opened = TakeScanAhead(*ahead, path);
            if (opened)
                return *opened;
        } else {
            // Another image: it must not keep its hold on anything.
            ahead->Cancel();
            (void)ahead->TakeResult();
        }
    }

    platform::File file;
    // The exclusive handle opened here is the one later kept for reading blocks.
    if (!file.OpenExclusive(path, platform::Access::Read))
        return ReportOpenError(&file, path, OpenFailureText(path, platform::GetLastError()));
    const CRecognition recognised = DetectTapeFormat(file);
    if (recognised.readError)
        return ReportOpenError(&file, path, FormatLastError(platform::GetLastError()));
    if (recognised.format == nullptr)
        return ReportOpenError(&file, path, UnsupportedFormatText());
    m_pFormat = recognised.format;

    // OpenProgress always leaves m_pProgressDlg set, as the listener below needs.
    OpenProgress(path);
    CTapeScan scan(*m_pFormat);
    CProgressListener listener(*m_pProgressDlg);
    const EScanEnd end = ScanChunks(file, scan, listener);
    return FinishScan(file, scan, end, path);
}

std::optional<bool> COrdavisDoc::TakeScanAhead(CScanAhead& ahead, const std::string& path)
{
    // Failures before the walk are the document's own open to report.
    if (!ahead.WaitUntilWalking()) {
        (void)ahead.TakeResult();
        return std::nullopt;
    }
    // The wait looks like a walk of our own: the same progress display,
    // rising percentages, and Cancel with the same outcome.
    OpenProgress(path);
    int shown = -1;
    // Shows only percentages that changed and are not negative.
    auto showPercent = [&] {
        const int percent = ahead.Percent();
        if (percent != shown && percent >= 0) {
            m_pProgressDlg->SetPosition(percent);
            shown = percent;
        }
    };
    do {
        showPercent();
        if (m_pProgressDlg->PollCancel() != 0) {
            ahead.Cancel();
            (void)ahead.TakeResult();
            DestroyProgress();
            m_bOpenCancelled = true;
            // Reports the same aborted-operation error as a cancelled scan of the document's own.
            return ReportOpenError(nullptr, path, FormatLastError(platform::kErrorOperationAborted));
        }
    } while (!ahead.WaitFor(std::chrono::milliseconds(15)));
    std::optional<CScanAhead::CResult> result = ahead.TakeResult();
    // With no result the document scans the image itself, after closing this display.
    if (!result) {
        DestroyProgress();
        return std::nullopt;
    }
    showPercent();
    // The format comes from the scan ahead, since DetectTapeFormat did not run on this path.
    m_pFormat = result->scan.format;
    return FinishScan(result->file, result->scan, result->end, path);
}

void COrdavisDoc::OpenProgress(const std::string& path)
{
    DestroyProgress();
    const std::string caption = "Reading: " + path;
    // With no factory, or a factory that gives no display, a silent one stands in, so
    // m_pProgressDlg is never null after this.
    if (m_pProgressFactory)
        m_pProgressDlg = m_pProgressFactory->Open(caption);
    if (!m_pProgressDlg)
        m_pProgressDlg = std::make_unique<CSilentProgress>();
}

bool COrdavisDoc::FinishScan(platform::File& file, CTapeScan& scan, EScanEnd end, const std::string& path)
{
    // The index comes in before the switch because TrimDamagedTail and KeepCutBlock work on
    // m_arrChunks.
    m_arrChunks = std::move(scan.chunks);
    // Accumulates the flags seen; DeleteContents resets them.
    m_nFlags1Seen |= scan.flags1Seen;
    m_nFlags2Seen |= scan.flags2Seen;
    std::optional<platform::ErrorCode> error;
    switch (end) {
    case EScanEnd::Done: break;
    case EScanEnd::ReadError: error = scan.error; break;
    // Chunk numbers are 32-bit: an image with more chunks cannot be shown.
    case EScanEnd::TooManyChunks:
    // TooManyChunks falls through and is reported as not enough memory.
    case EScanEnd::OutOfMemory: error = platform::kErrorNotEnoughMemory; break;
    case EScanEnd::Cancelled:
        error = platform::kErrorOperationAborted;
        m_bOpenCancelled = true;
        break;
    case EScanEnd::Invalid:
        // The tail is trimmed back to the last chunk that ends a block; the open fails only when
        // no such chunk remains.
        if (!TrimDamagedTail(scan.current, path))
            error = platform::kErrorInvalidData;
        break;
    case EScanEnd::DataCut: {
        const std::int32_t before = m_arrChunks.Count();
        if (!TrimDamagedTail(scan.current, path))
            error = platform::kErrorInvalidData;
        else if (m_arrChunks.Count() == before)
            KeepCutBlock(scan.current, scan.missingBytes);
        break;
    }
    }
    // Closes the statistics of the last physical file; its failure counts only when nothing failed
    // before.
    if (!scan.CloseLastFile() && !error)
        error = platform::kErrorNotEnoughMemory;
    // The file statistics are taken even when the open fails below.
    m_arrFileStats = std::move(scan.fileStats);
    if (error) {
        DestroyProgress();
        return ReportOpenError(&file, path, FormatLastError(*error));
    }
    // The scan's own exclusive handle is the one kept for reading blocks.
    m_hFile = std::move(file);
    // Drops any window of a previous image, so ReadData cannot serve its bytes.
    ForgetWindow();
    return true;
}

CChunkInfo& COrdavisDoc::NextSlot(const CTapeFormat& format)
{
    // Slots are taken in turn with one counter shared by all header classes, so a returned slot is
    // not overwritten before kChunkSlots further calls.
    CChunkInfo& slot = m_slots[static_cast<std::size_t>(format.headerClass)][m_nNextSlot];
    m_nNextSlot = (m_nNextSlot + 1) % kChunkSlots;
    return slot;
}

const CChunkInfo* COrdavisDoc::GetChunk(std::int32_t i)
{
    // Numbers out of range, Count() among them, give the sentinel from GetEndChunk.
    if (i < 0 || i >= m_arrChunks.Count())
        return GetEndChunk(i);
    const CChunkEntry entry = m_arrChunks.Get(i);
    CChunkInfo& slot = NextSlot(*m_pFormat);
    slot.m_nOffset = entry.m_nOffset;
    slot.m_nFile = entry.m_nFile;
    slot.m_pHdr->LoadHdr(entry.m_raw.data());
    return &slot;
}

const CChunkInfo* COrdavisDoc::GetEndChunk(std::int32_t i)
{
    // The sentinel is an AWSTAPE header whatever the image's format.
    CChunkInfo& slot = NextSlot(kAwsTapeFormat);
    // A negative number or an empty index gives a header built from zeros at offset 0.
    if (i < 0 || m_arrChunks.Empty()) {
        slot.m_nOffset = 0;
        slot.m_nFile = 0;
        slot.m_pHdr->BuildHdr(0, 0, 0, 0);
        return &slot;
    }
    const CChunkEntry last = m_arrChunks.Get(m_arrChunks.Count() - 1);
    CLocalHdr local;
    const CChunkHdr& hdr = local.Load(*m_pFormat, last.m_raw.data());
    const std::uint8_t flags1 = hdr.ChunkKind() == ckWholeBlock
                                    ? hdr.Flags1()
                                    : static_cast<std::uint8_t>((hdr.Flags1() & 0x5F) | 0x20);
    // The sentinel lies where the last chunk ends (its offset plus header, data and trailer) and
    // is in the last chunk's file.
    slot.m_nOffset = last.m_nOffset + static_cast<std::int64_t>(hdr.HdrSize()) + hdr.CurLen() +
                     static_cast<std::int64_t>(hdr.TrailerSize());
    slot.m_nFile = last.m_nFile;
    // Built from the last chunk's current length and second flag byte, with the first flag byte
    // changed by the mask above unless the last chunk is a whole block.
    slot.m_pHdr->BuildHdr(0, hdr.CurLen(), flags1, hdr.Flags2());
    return &slot;
}

bool COrdavisDoc::CopyChunk(std::int32_t i, CChunkInfo& out)
{
    out = *GetChunk(i);
    // The slot is filled for the sentinel too; the result tells whether i was a real chunk.
    return i >= 0 && i < m_arrChunks.Count();
}

bool COrdavisDoc::ReadData(std::int64_t offset, std::uint8_t* out, std::size_t count, std::size_t* got)
{
    // Reads of kDirectRead bytes or more skip the window and go straight to the file.
    if (count >= kDirectRead)
        return m_hFile.ReadAt(offset, out, count, got);
    const std::int64_t windowEnd = m_nWindowStart + static_cast<std::int64_t>(m_nWindowLen);
    // An offset at the very end of the window counts as inside, so a window that met the end of
    // the image answers there with 0 bytes.
    const bool inWindow = offset >= m_nWindowStart && offset <= windowEnd;
    // A read that runs past a window which met the end of the image cannot
    // find more by reading again.
    if (!inWindow || (offset + static_cast<std::int64_t>(count) > windowEnd && !m_bWindowAtEnd)) {
        if (!m_pWindow)
            m_pWindow.reset(new (std::nothrow) std::uint8_t[kWindowSize]);
        std::size_t filled = 0;
        if (!m_pWindow || !m_hFile.ReadAt(offset, m_pWindow.get(), kWindowSize, &filled)) {
            // The failure may lie beyond the bytes asked for: only their own
            // read decides.
            ForgetWindow();
            return m_hFile.ReadAt(offset, out, count, got);
        }
        m_nWindowStart = offset;
        m_nWindowLen = filled;
        // A window filled short met the end of the image.
        m_bWindowAtEnd = filled < kWindowSize;
    }
    const std::size_t at = static_cast<std::size_t>(offset - m_nWindowStart);
    *got = std::min(count, m_nWindowLen - at);
    std::memcpy(out, m_pWindow.get() + at, *got);
    return true;
}

void COrdavisDoc::ShowDecompressionMessage(const std::string& text)
{
    // Shown once per document; DeleteContents clears the flag.
    if (m_bDecompMsgShown)
        return;
    m_bDecompMsgShown = true;
    m_sink.ShowMessage(EMessageIcon::None, kApplicationCaption, text);
}

COrdavisDoc::CStoredBlock COrdavisDoc::ReadStoredBlock(std::int32_t chunk)
{
    CStoredBlock block;
    const std::int32_t count = m_arrChunks.Count();
    if (chunk < 0 || chunk >= count)
        return block;

    CLocalHdr local;
    CChunkEntry entry = m_arrChunks.Get(chunk);
    const CChunkHdr* hdr = &local.Load(*m_pFormat, entry.m_raw.data());
    const int firstKind = hdr->ChunkKind();
    // A block starts only at a whole block or at a block's first chunk; anything else gives
    // NotABlock.
    if (firstKind != ckWholeBlock && firstKind != ckBlockBegin)
        return block;
    const bool compressed = hdr->IsCompressed();
    block.het = hdr->IsHetCompressed();
    block.zlib = hdr->IsZlib();
    const bool multiChunk = firstKind == ckBlockBegin;
    if (compressed && m_pParallelInflate != nullptr) {
        // The threads read it already, by the same rules as below.
        if (const std::optional<CParallelInflate::CStored> stored = m_pParallelInflate->Stored(chunk)) {
            // Here bytes point into the memory of the parallel inflater, not into m_pReadBuf.
            block.kind = EStored::Compressed;
            block.bytes = stored->bytes;
            block.length = stored->length;
            return block;
        }
    }

    std::uint8_t* const buffer = m_pReadBuf.get();
    block.bytes = buffer;
    std::uint64_t total = 0;
    auto giveUp = [&] {
        // GaveUp still reports the bytes read so far, which GetBlockData shows.
        block.kind = EStored::GaveUp;
        block.length = static_cast<std::uint32_t>(total);
        return block;
    };
    // Nothing may land past the buffer, also when the configured size is
    // smaller than one chunk can be.
    if (hdr->CurLen() > m_dwMaxBlockSize)
        return giveUp();

    std::int32_t current = chunk;
    for (;;) {
        const std::size_t want = hdr->CurLen();
        std::size_t got = 0;
        // Each chunk's data follows its header, and the chunks of one block are packed one after
        // another in m_pReadBuf.
        if (!ReadData(entry.m_nOffset + static_cast<std::int64_t>(hdr->HdrSize()), buffer + total, want, &got))
            return giveUp();
        total += got;
        // A short read ends the block with what arrived, and the kind stays Plain or Compressed.
        if (got < want) {
            m_bErrors = true;
            block.shortRead = true;
            break;
        }
        if (!multiChunk || hdr->ChunkKind() == ckBlockEnd)
            break;
        // The sentinel beyond the last chunk is of no block kind.
        if (++current >= count)
            return giveUp();
        entry = m_arrChunks.Get(current);
        hdr = &local.Load(*m_pFormat, entry.m_raw.data());
        const int kind = hdr->ChunkKind();
        // A following chunk that would overflow the buffer, is neither a middle nor an end, or
        // changes any compression flag ends the block as GaveUp with the bytes read so far.
        if (total + hdr->CurLen() > m_dwMaxBlockSize || (kind != ckBlockMiddle && kind != ckBlockEnd) ||
            hdr->IsCompressed() != compressed || hdr->IsHetCompressed() != block.het || hdr->IsZlib() != block.zlib)
            return giveUp();
    }
    block.kind = compressed ? EStored::Compressed : EStored::Plain;
    block.length = static_cast<std::uint32_t>(total);
    return block;
}

bool COrdavisDoc::CanDecompress(const CStoredBlock& block)
{
    // zlib blocks need the zlib library, and HET blocks that are not zlib need bzip2.
    if ((block.zlib && m_bZlibLoaded) || (block.het && !block.zlib && m_bBzip2Loaded))
        return true;
    if (!block.het && !block.zlib)
        ShowDecompressionMessage(kHardwareCompressed);
    else
        ShowDecompressionMessage("ERROR: '" + (block.zlib ? ZlibLibraryName() : Bzip2LibraryName()) +
                                 "' or required entry points not found. Data decompression not possible.");
    return false;
}

bool COrdavisDoc::Inflate(std::int32_t chunk, const CStoredBlock& block, bool needBytes, std::uint32_t& produced,
                          const std::uint8_t*& data)
{
    // produced goes in as the buffer's capacity and comes back as the number of bytes made.
    produced = m_dwMaxBlockSize;
    data = m_pInflateBuf.get();
    ++m_nInflations;
    std::optional<CParallelInflate::CResult> ahead;
    if (m_pParallelInflate != nullptr)
        ahead = m_pParallelInflate->Take(chunk, DecompressMethod(block), block.bytes, block.length, needBytes);
    bool ok = false;
    if (ahead) {
        ++m_nTakenAhead;
        ok = ahead->ok;
        produced = ahead->size;
        if (ahead->data != nullptr)
            data = ahead->data;
    } else {
        ok = Decompress(m_pInflateBuf.get(), &produced, block.bytes, block.length, DecompressMethod(block));
    }
    if (!ok) {
        // However far it got, the work was done: count it as a full buffer.
        m_nInflatedBytes += m_dwMaxBlockSize;
        produced = 0;
        m_bErrors = true;
        return false;
    }
    m_nInflatedBytes += produced;
    return true;
}

bool COrdavisDoc::GetBlockData(std::int32_t chunk, const std::uint8_t*& raw, std::uint32_t& rawLen,
                               const std::uint8_t*& data, std::uint32_t& dataLen)
{
    // All outputs start empty, so a NotABlock result leaves nothing set.
    raw = nullptr;
    rawLen = 0;
    data = nullptr;
    dataLen = 0;
    const CStoredBlock block = ReadStoredBlock(chunk);
    switch (block.kind) {
    case EStored::NotABlock:
        return false;
    case EStored::GaveUp:
    case EStored::Plain:
        // Uncompressed bytes are their own data; raw is set only for a short read.
        data = m_pReadBuf.get();
        dataLen = block.length;
        if (block.shortRead) {
            // Cut by the end of the file: what is there is still worth
            // showing, searching and printing, as a compressed block's
            // undecodable stored bytes are.
            raw = data;
            rawLen = dataLen;
        }
        // True only for a plain block read in full; a gave-up or cut block still shows what was
        // read.
        return block.kind == EStored::Plain && !block.shortRead;
    case EStored::Compressed:
        break;
    }
    // For a compressed block raw always gives the stored bytes, even when inflating fails.
    raw = block.bytes;
    rawLen = block.length;
    std::uint32_t produced = 0;
    const std::uint8_t* inflated = nullptr;
    if (!CanDecompress(block) || !Inflate(chunk, block, true, produced, inflated))
        return false;
    // A short read does not change the result: the decompression decides.
    data = inflated;
    dataLen = produced;
    return true;
}

COrdavisDoc::CInflatedRun COrdavisDoc::TakeInflatedRun(std::int32_t chunk, std::int32_t end,
                                                       std::vector<std::uint32_t>& sizes)
{
    sizes.clear();
    if (m_pParallelInflate == nullptr)
        return {};
    // The counters rise as if each block of the run had gone through Inflate.
    const CParallelInflate::CRun run = m_pParallelInflate->TakeRun(chunk, end, sizes);
    // Counted as GetBlockData would count them, block by block.
    const auto blocks = static_cast<std::uint64_t>(run.blocks);
    m_nInflations += blocks;
    m_nTakenAhead += blocks;
    m_nInflatedBytes += run.bytes;
    return {run.data, run.bytes, run.blocks};
}

COrdavisDoc::CBlockSize COrdavisDoc::GetBlockSize(std::int32_t chunk)
{
    const CStoredBlock block = ReadStoredBlock(chunk);
    CBlockSize size;
    switch (block.kind) {
    case EStored::NotABlock:
        return size;
    case EStored::GaveUp:
    case EStored::Plain:
        // The same rules as GetBlockData: storedLen is set only for a short read.
        size.ok = block.kind == EStored::Plain && !block.shortRead;
        size.size = block.length;
        if (block.shortRead)
            size.storedLen = block.length;
        return size;
    case EStored::Compressed:
        break;
    }
    size.storedLen = block.length;
    if (!CanDecompress(block))
        return size;
    const int method = DecompressMethod(block);
    // A remembered result for the same method and stored bytes saves inflating the block again.
    if (const std::optional<CInflatedSizeCache::CResult> known = m_sizeCache.Find(method, block.bytes, block.length)) {
        if (!known->ok)
            m_bErrors = true;  // as inflating it again would
        size.ok = known->ok;
        size.size = known->size;
        return size;
    }
    const std::uint8_t* inflated = nullptr;
    size.ok = Inflate(chunk, block, false, size.size, inflated);
    // Worth keeping where inflating costs much more than comparing the
    // stored bytes: blocks that grow manyfold, and failures, whose cost is
    // unknown.
    if (!size.ok || size.size / CInflatedSizeCache::kMinRatio >= block.length)
        m_sizeCache.Remember(method, block.bytes, block.length, {size.ok, size.size});
    return size;
}
