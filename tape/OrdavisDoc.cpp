/*
 * Opens a tape image, telling the FakeTape layout from AWS/HET/Bus-Tech by its first four bytes,
 * and scans every chunk header once into m_arrChunks, with per-file totals in m_arrFileStats; the
 * scan's exclusive handle is kept for later reads. Views fetch chunks by index through GetChunk,
 * whose results live in rotating slots. Whole blocks come through GetBlockData, which gathers a
 * block's chunks through a read window into m_pReadBuf and inflates compressed data into
 * m_pInflateBuf. m_bFakeTape, set by the scan, picks the header class for every stored raw header.
 */
#include "tape/OrdavisDoc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "platform/ErrorCodes.h"
#include "tape/AWS.h"
#include "tape/ChunkWalker.h"
#include "tape/FKT.h"
#include "utility/Decompress.h"
#include "utility/ErrorText.h"

namespace {

constexpr const char* kErrorCaption = "  ERROR";
constexpr const char* kWarningCaption = "  *WARNING*";
constexpr const char* kUnsupportedFormat =
    "Unsupported file format: is neither Flex FakeTape format nor AWS/HET/BusTech format.";
constexpr const char* kHardwareCompressed =
    "ERROR: Non-Hercules or non-ZLIB compressed. Data decompression not possible.";

// Between two cancel polls of the scan at most this many chunks pass, however
// slowly the percentage moves.
constexpr std::uint32_t kChunksPerPoll = 65536;

// Message text for any failed open: the quoted path and the message, each on its own line indented
// three spaces.
std::string OpenErrorText(const std::string& path, const std::string& message)
{
    return "An error occurred opening or accessing the file:\n\n   \"" + path + "\"\n\nMessage:\n\n   " + message;
}

// Stands in when no progress display can be shown: a job without a display
// is never cancelled.
class CSilentProgress final : public CProgressJob {
public:
    void SetCaption(const std::string&) override {}
    int SetBounds(int, int) override { return 0; }
    int SetPosition(int pos) override { return std::exchange(m_nPos, pos); }
    // Always zero, so a scan without a display never stops for a cancel.
    int PollCancel() override { return 0; }
    void DestroyWindow() override {}

private:
    int m_nPos = 0;
};

// Header objects on the stack for the queries on one raw header image.
class CLocalHdr {
public:
    // Loads raw into the member of the image's format and returns it; a later Load of the same
    // format overwrites it.
    CChunkHdr& Load(bool isFakeTape, const std::uint8_t* raw)
    {
        CChunkHdr& hdr = isFakeTape ? static_cast<CChunkHdr&>(m_fkt) : static_cast<CChunkHdr&>(m_aws);
        hdr.LoadHdr(raw);
        return hdr;
    }

private:
    CAWSChunkHdr m_aws;
    CFKTChunkHdr m_fkt;
};

}  // namespace

COrdavisDoc::COrdavisDoc(const COrdavisSettings& settings, CMessageSink& sink, CProgressFactory* progress)
    : m_sink(sink),
      m_pProgressFactory(progress),
      m_dwMaxBlockSize(settings.dwMaxBlockSize),
      m_nDefTextCP(settings.m_nDefTextCP),
      m_nAsciiCP(settings.m_nAsciiCP)
{
    AllocateBuffers(settings.dwMaxBlockSize);
    // Row 0 holds AWS headers and row 1 FakeTape ones, so a slot from NextSlot already has the
    // class its format needs.
    for (int slot = 0; slot < kChunkSlots; ++slot) {
        m_slots[0][slot].m_pHdr = std::make_unique<CAWSChunkHdr>();
        m_slots[1][slot].m_pHdr = std::make_unique<CFKTChunkHdr>();
    }
    LoadDecompressors();
}

COrdavisDoc::~COrdavisDoc() { DestroyProgress(); }

// Gets both block buffers at the requested size, else at the default, else one byte each with
// m_dwMaxBlockSize 0. The recursion goes one level at most: the default either fits or takes the
// branch below. With a maximum of 0, GetBlockData gives up on any chunk with data before reading
// it.
void COrdavisDoc::AllocateBuffers(std::uint32_t size)
{
    m_pReadBuf.reset(new (std::nothrow) std::uint8_t[size]);
    m_pInflateBuf.reset(new (std::nothrow) std::uint8_t[size]);
    if (m_pReadBuf && m_pInflateBuf) {
        m_dwMaxBlockSize = size;
        return;
    }
    m_pReadBuf.reset();
    m_pInflateBuf.reset();
    if (size == COrdavisSettings::kDefaultMaxBlockSize) {
        // Not even the default fits: no block can be read, but browsing the
        // index still works.
        std::fprintf(stderr, "Ordavis64: warning: cannot allocate block buffers of %u bytes\n", size);
        m_dwMaxBlockSize = 0;
        m_pReadBuf.reset(new (std::nothrow) std::uint8_t[1]);
        m_pInflateBuf.reset(new (std::nothrow) std::uint8_t[1]);
        return;
    }
    std::fprintf(stderr,
                 "Ordavis64: warning: dwMaxBlockSize %u cannot be allocated; using the default of %u bytes\n",
                 size, COrdavisSettings::kDefaultMaxBlockSize);
    AllocateBuffers(COrdavisSettings::kDefaultMaxBlockSize);
}

// Called again by DeleteContents, so each open retries both libraries; GetBlockData checks these
// flags before it decompresses.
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
    // Everything of the previous image is cleared first; the path is kept only when the scan
    // succeeds.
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
    // Reset with the previous format; ScanTape resets again once it knows the new one, and the
    // decompression message may show once more.
    m_arrChunks.Reset(m_bFakeTape);
    m_arrFileStats.clear();
    LoadDecompressors();
    m_bDecompMsgShown = false;
}

// Always false, so a caller can return it directly; it also sets m_bErrors and closes both the
// scan's handle and the kept one.
bool COrdavisDoc::ReportOpenError(platform::File* scanFile, const std::string& path, const std::string& text)
{
    m_bErrors = true;
    m_sink.ShowMessage(EMessageIcon::Error, kErrorCaption, OpenErrorText(path, text));
    if (scanFile)
        scanFile->Close();
    m_hFile.Close();
    return false;
}

// Drops chunks from the end while the last one's kind fails EndsBlock, taking each one's header
// bytes, data bytes and count back out of stats, the totals of the file still open. It gives true
// with a warning once the last chunk passes EndsBlock, so the scan keeps everything before the bad
// header. It gives false when the list runs empty, and then the open fails.
bool COrdavisDoc::TrimDamagedTail(CFileStats& stats, const std::string& path)
{
    m_bErrors = true;
    CLocalHdr local;
    while (!m_arrChunks.Empty()) {
        const CChunkEntry last = m_arrChunks.Get(m_arrChunks.Count() - 1);
        const CChunkHdr& hdr = local.Load(m_bFakeTape, last.m_raw.data());
        if (EndsBlock(hdr.ChunkKind())) {
            m_sink.ShowMessage(EMessageIcon::Warning, kWarningCaption,
                               OpenErrorText(path, FormatLastError(platform::kErrorInvalidData)) +
                                   "\n\nFile open processing aborted. The tape appears to be damaged.\n"
                                   "Attempting to use this tape may produce unpredictable results.\n"
                                   "Not all data will be displayed. Only valid data will be shown.");
            return true;
        }
        // Part of a block whose end never came.
        stats.m_nTotalBytes -= static_cast<std::int64_t>(hdr.HdrSize()) + hdr.CurLen();
        stats.m_nDataBytes -= hdr.CurLen();
        stats.m_nChunks -= 1;
        m_arrChunks.PopBack();
    }
    return false;
}

// Returns true also when a damaged tail was trimmed, with m_bErrors set; a tapemark closes the
// running file's totals and raises the file number.
bool COrdavisDoc::ScanTape(const std::string& path)
{
    m_hFile.Close();
    m_bErrors = false;

    platform::File scan;
    if (!scan.OpenExclusive(path, platform::Access::Read))
        return ReportOpenError(&scan, path, FormatLastError(platform::GetLastError()));

    std::uint8_t first[4] = {};
    std::size_t got = 0;
    if (!scan.ReadAt(0, first, sizeof first, &got))
        return ReportOpenError(&scan, path, FormatLastError(platform::GetLastError()));

    // An empty file is a tape without chunks; one of 1 to 3 bytes holds no
    // header of either format.
    bool isFakeTape = false;
    bool supported = true;
    if (got == 0) {
        isFakeTape = false;
    } else if (got < sizeof first) {
        supported = false;
    } else if (first[0] == '0' && first[1] == '0' && first[2] == '0') {
        isFakeTape = true;
        supported = first[3] == '0';
    } else {
        supported = first[2] == 0 && first[3] == 0;
    }
    if (!supported)
        return ReportOpenError(&scan, path, kUnsupportedFormat);
    m_bFakeTape = isFakeTape;
    m_arrChunks.Reset(isFakeTape);
    m_arrFileStats.clear();

    DestroyProgress();
    const std::string caption = "Reading: " + path;
    if (m_pProgressFactory)
        m_pProgressDlg = m_pProgressFactory->Open(caption);
    // A progress job exists from here on, so the loop calls it without checks.
    if (!m_pProgressDlg)
        m_pProgressDlg = std::make_unique<CSilentProgress>();
    m_nCancel = 0;

    // Used only for percentages; a size of 0 always shows 0 percent.
    const std::int64_t fileSize = scan.Size();
    if (fileSize < 0) {
        const platform::ErrorCode error = platform::GetLastError();
        DestroyProgress();
        return ReportOpenError(&scan, path, FormatLastError(error));
    }

    const std::size_t hdrSize = GetHdrSize();
    CChunkWalker walker(scan, hdrSize);
    // Receives headers copied by ReadHeader; hdrSize of either format must fit these 12 bytes.
    std::uint8_t raw[12] = {};
    CFileStats stats;
    std::int32_t file = 0;
    bool lastWasTapeMark = false;
    // The progress display hears of the position only when the percentage
    // changes; the cancel poll comes with it, or after kChunksPerPoll chunks.
    int shownPercent = -1;
    std::int64_t nextPercentAt = 0;
    std::uint32_t chunksSincePoll = 0;

    // A tapemark has already pushed its file's totals, so only an unfinished last file is added;
    // an empty image thus gets one file of zeros.
    auto closeLastFile = [&] {
        if (!lastWasTapeMark)
            m_arrFileStats.push_back(stats);
    };

    for (;;) {
        // Headers already in the walker's buffer are used where they lie.
        std::size_t read = hdrSize;
        const std::uint8_t* hdrBytes = walker.NextBufferedHeader();
        if (hdrBytes == nullptr) {
            if (!walker.ReadHeader(raw, &read)) {
                const platform::ErrorCode error = platform::GetLastError();
                closeLastFile();
                DestroyProgress();
                return ReportOpenError(&scan, path, FormatLastError(error));
            }
            if (read == 0)
                break;
            hdrBytes = raw;
        }
        if (!m_bFakeTape) {
            // A short last AWS header adds only the flag bytes it has.
            if (read > 4)
                m_nFlags1Seen |= hdrBytes[4];
            if (read > 5)
                m_nFlags2Seen |= hdrBytes[5];
        }
        // The header's own rules, without a virtual call per query: the scan
        // runs once per chunk of images with millions of them.
        int kind = ckInvalid;
        std::uint16_t len = 0;
        // A short last header leaves kind at ckInvalid and takes the damaged-tail path below.
        if (read == hdrSize) {
            if (m_bFakeTape) {
                const CFKTChunkHdr hdr(hdrBytes);
                kind = hdr.ChunkKind();
                len = hdr.CurLen();
            } else {
                len = static_cast<std::uint16_t>(hdrBytes[0] | (hdrBytes[1] << 8));
                // Most chunks are plain whole blocks: no need for every rule.
                const bool plainWholeBlock = hdrBytes[4] == (FLAGS1_BOB | FLAGS1_EOB) && hdrBytes[5] == 0 && len != 0;
                // Other headers get KindOf's full rules, zero-length ones included.
                kind = plainWholeBlock ? ckWholeBlock : CAWSChunkHdr::KindOf(hdrBytes);
            }
        }
        if (kind == ckInvalid) {
            // A trim that leaves a chunk passing EndsBlock ends the scan as a success; otherwise
            // the open fails as invalid data.
            if (TrimDamagedTail(stats, path))
                break;
            closeLastFile();
            DestroyProgress();
            return ReportOpenError(&scan, path, FormatLastError(platform::kErrorInvalidData));
        }
        // The walker is already past the header, so the chunk starts hdrSize before its position.
        if (!m_arrChunks.Append(walker.Position() - static_cast<std::int64_t>(hdrSize), hdrBytes, file)) {
            // Chunk numbers are 32-bit: an image with more chunks cannot be shown.
            closeLastFile();
            DestroyProgress();
            return ReportOpenError(&scan, path, FormatLastError(platform::kErrorNotEnoughMemory));
        }
        lastWasTapeMark = kind == ckTapeMark;
        // A tapemark's header counts toward the file it closes, but not among its chunks.
        stats.m_nTotalBytes += static_cast<std::int64_t>(hdrSize);
        if (lastWasTapeMark) {
            ++file;
            m_arrFileStats.push_back(stats);
            stats = CFileStats{};
        } else {
            stats.m_nDataBytes += len;
            stats.m_nTotalBytes += len;
            stats.m_nChunks += 1;
            // From kLargeChunk bytes up, the walker's next read fetches only the following header.
            walker.Skip(len);
        }

        const std::int64_t position = walker.Position();
        bool poll = ++chunksSincePoll >= kChunksPerPoll;
        if (position >= nextPercentAt) {
            const int percent =
                fileSize > 0 ? static_cast<int>(static_cast<double>(position) / static_cast<double>(fileSize) * 100.0)
                             : 0;
            if (percent != shownPercent) {
                m_pProgressDlg->SetPosition(percent);
                shownPercent = percent;
                poll = true;
                // Where the next percentage begins, give or take rounding.
                nextPercentAt =
                    static_cast<std::int64_t>(static_cast<double>(percent + 1) * static_cast<double>(fileSize) / 100.0);
            } else {
                // Rounding kept the same percentage at its boundary, so the check repeats one byte
                // on.
                nextPercentAt = position + 1;
            }
        }
        if (poll) {
            chunksSincePoll = 0;
            m_nCancel = m_pProgressDlg->PollCancel();
            if (m_nCancel != 0)
                break;
        }
    }

    // A cancelled scan fails as aborted; the chunks read so far stay in m_arrChunks until the next
    // reset.
    if (m_nCancel != 0) {
        closeLastFile();
        DestroyProgress();
        return ReportOpenError(&scan, path, FormatLastError(platform::kErrorOperationAborted));
    }
    closeLastFile();
    // The scan's own exclusive handle is the one kept for reading blocks.
    m_hFile = std::move(scan);
    // Window bytes of an earlier image must not answer reads of this one.
    ForgetWindow();
    return true;
}

// Both rows share one index cycling through kChunkSlots, so a pointer from GetChunk or GetEndChunk
// keeps its chunk until kChunkSlots further calls.
CChunkInfo& COrdavisDoc::NextSlot(bool isFakeTape)
{
    CChunkInfo& slot = m_slots[isFakeTape ? 1 : 0][m_nNextSlot];
    m_nNextSlot = (m_nNextSlot + 1) % kChunkSlots;
    return slot;
}

// An index out of range gets the end sentinel, never nullptr.
const CChunkInfo* COrdavisDoc::GetChunk(std::int32_t i)
{
    if (i < 0 || i >= m_arrChunks.Count())
        return GetEndChunk(i);
    const CChunkEntry entry = m_arrChunks.Get(i);
    CChunkInfo& slot = NextSlot(m_bFakeTape);
    slot.m_nOffset = entry.m_nOffset;
    slot.m_nFile = entry.m_nFile;
    slot.m_pHdr->LoadHdr(entry.m_raw.data());
    return &slot;
}

// For i < 0 or an empty list, it gives an all-zero header at offset 0. Otherwise it gives a
// zero-length header just past the last chunk, in that chunk's file, with its length as the
// previous length. It always comes from row 0, an AWS header, also for FakeTape images.
const CChunkInfo* COrdavisDoc::GetEndChunk(std::int32_t i)
{
    CChunkInfo& slot = NextSlot(false);
    if (i < 0 || m_arrChunks.Empty()) {
        slot.m_nOffset = 0;
        slot.m_nFile = 0;
        slot.m_pHdr->BuildHdr(0, 0, 0, 0);
        return &slot;
    }
    const CChunkEntry last = m_arrChunks.Get(m_arrChunks.Count() - 1);
    CLocalHdr local;
    const CChunkHdr& hdr = local.Load(m_bFakeTape, last.m_raw.data());
    // A whole-block last chunk lends its flags unchanged; any other has 0x80 cleared and 0x20 set,
    // the bits KindOf reads as block begin and block end.
    const std::uint8_t flags1 = hdr.ChunkKind() == ckWholeBlock
                                    ? hdr.Flags1()
                                    : static_cast<std::uint8_t>((hdr.Flags1() & 0x5F) | 0x20);
    // Example: a last chunk at 1,000 whose header and 80 data bytes take 86 bytes puts the
    // sentinel at 1,086 with previous length 80.
    slot.m_nOffset = last.m_nOffset + static_cast<std::int64_t>(hdr.HdrSize()) + hdr.CurLen();
    slot.m_nFile = last.m_nFile;
    slot.m_pHdr->BuildHdr(0, hdr.CurLen(), flags1, hdr.Flags2());
    return &slot;
}

// out gets the sentinel for an index out of range, but the result is then false.
bool COrdavisDoc::CopyChunk(std::int32_t i, CChunkInfo& out)
{
    out = *GetChunk(i);
    return i >= 0 && i < m_arrChunks.Count();
}

CFileStats* COrdavisDoc::GetFileStats(std::int32_t i)
{
    if (i < 0 || i >= GetFileCount())
        return nullptr;
    return &m_arrFileStats[static_cast<std::size_t>(i)];
}

const CFileStats* COrdavisDoc::GetFileStats(std::int32_t i) const
{
    return const_cast<COrdavisDoc*>(this)->GetFileStats(i);
}

bool COrdavisDoc::SetFileStats(std::int32_t i, const CFileStats& stats)
{
    CFileStats* target = GetFileStats(i);
    if (!target)
        return false;
    *target = stats;
    return true;
}

// Reads of kDirectRead bytes or more go straight to the file. Smaller ones come from a kWindowSize
// window, allocated on first use. It is refilled from offset when offset lies outside it or the
// read runs past its end while the file had more.
bool COrdavisDoc::ReadData(std::int64_t offset, std::uint8_t* out, std::size_t count, std::size_t* got)
{
    if (count >= kDirectRead)
        return m_hFile.ReadAt(offset, out, count, got);
    const std::int64_t windowEnd = m_nWindowStart + static_cast<std::int64_t>(m_nWindowLen);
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
        m_bWindowAtEnd = filled < kWindowSize;
    }
    const std::size_t at = static_cast<std::size_t>(offset - m_nWindowStart);
    *got = std::min(count, m_nWindowLen - at);
    std::memcpy(out, m_pWindow.get() + at, *got);
    return true;
}

void COrdavisDoc::ShowDecompressionMessage(const std::string& text)
{
    if (m_bDecompMsgShown)
        return;
    m_bDecompMsgShown = true;
    m_sink.ShowMessage(EMessageIcon::None, kApplicationCaption, text);
}

// It starts only at a whole-block or block-begin chunk and follows middle chunks to the end chunk,
// appending each chunk's data to m_pReadBuf. Every chunk must fit m_dwMaxBlockSize and share the
// first chunk's compression flags. Plain data comes out through data; compressed data comes
// through raw, and its inflated form through data. On failure, data still shows the bytes
// gathered.
bool COrdavisDoc::GetBlockData(std::int32_t chunk, const std::uint8_t*& raw, std::uint32_t& rawLen,
                               const std::uint8_t*& data, std::uint32_t& dataLen)
{
    raw = nullptr;
    rawLen = 0;
    data = nullptr;
    dataLen = 0;
    const std::int32_t count = m_arrChunks.Count();
    if (chunk < 0 || chunk >= count)
        return false;

    CLocalHdr local;
    CChunkEntry entry = m_arrChunks.Get(chunk);
    const CChunkHdr* hdr = &local.Load(m_bFakeTape, entry.m_raw.data());
    const int firstKind = hdr->ChunkKind();
    if (firstKind != ckWholeBlock && firstKind != ckBlockBegin)
        return false;
    const bool compressed = hdr->IsCompressed();
    const bool het = hdr->IsHetCompressed();
    const bool zlib = hdr->IsZlib();
    const bool multiChunk = firstKind == ckBlockBegin;

    std::uint8_t* const buffer = m_pReadBuf.get();
    std::uint64_t total = 0;
    bool shortRead = false;
    auto giveUp = [&] {
        data = buffer;
        dataLen = static_cast<std::uint32_t>(total);
        return false;
    };
    // Nothing may land past the buffer, also when the configured size is
    // smaller than one chunk can be.
    if (hdr->CurLen() > m_dwMaxBlockSize)
        return giveUp();

    std::int32_t current = chunk;
    for (;;) {
        const std::size_t want = hdr->CurLen();
        std::size_t got = 0;
        if (!ReadData(entry.m_nOffset + static_cast<std::int64_t>(hdr->HdrSize()), buffer + total, want, &got))
            return giveUp();
        total += got;
        // A short read ends the block with m_bErrors set; plain data then gives false.
        if (got < want) {
            m_bErrors = true;
            shortRead = true;
            break;
        }
        if (!multiChunk || hdr->ChunkKind() == ckBlockEnd)
            break;
        // The sentinel beyond the last chunk is of no block kind.
        if (++current >= count)
            return giveUp();
        entry = m_arrChunks.Get(current);
        hdr = &local.Load(m_bFakeTape, entry.m_raw.data());
        const int kind = hdr->ChunkKind();
        // Example: with a maximum of 65,536, 60,000 bytes gathered and a next chunk of 8,000 would
        // overflow, so the 60,000 are given up.
        if (total + hdr->CurLen() > m_dwMaxBlockSize || (kind != ckBlockMiddle && kind != ckBlockEnd) ||
            hdr->IsCompressed() != compressed || hdr->IsHetCompressed() != het || hdr->IsZlib() != zlib)
            return giveUp();
    }

    if (!compressed) {
        data = buffer;
        dataLen = static_cast<std::uint32_t>(total);
        return !shortRead;
    }

    raw = buffer;
    rawLen = static_cast<std::uint32_t>(total);
    // zlib data needs the zlib library; HET data without the zlib flag needs bzip2; compression of
    // neither kind cannot be undone here.
    const bool possible = (zlib && m_bZlibLoaded) || (het && !zlib && m_bBzip2Loaded);
    if (!possible) {
        if (!het && !zlib)
            ShowDecompressionMessage(kHardwareCompressed);
        else
            ShowDecompressionMessage("ERROR: '" + (zlib ? ZlibLibraryName() : Bzip2LibraryName()) +
                                     "' or required entry points not found. Data decompression not possible.");
        return false;
    }
    // Starts as the inflate buffer's capacity; its value after Decompress becomes dataLen.
    std::uint32_t produced = m_dwMaxBlockSize;
    if (!Decompress(m_pInflateBuf.get(), &produced, buffer, rawLen, zlib ? kDecompressZlib : kDecompressBzip2)) {
        m_bErrors = true;
        return false;
    }
    data = m_pInflateBuf.get();
    dataLen = produced;
    return true;
}
