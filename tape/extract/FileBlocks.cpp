/*
 * Walks the chunks of one tape file and hands each block, in order, to a sink. Each block takes
 * one of three routes: a run already inflated by a background CParallelInflate, a run of plain
 * whole blocks read at once by CPlainBlockRun, or a single GetBlockData call. place.block counts
 * blocks from 1, and place.imageOffset holds the header offset of the current block. Both are
 * advanced for every extra block a run covers, and the loop's chunk moves with them so the walk
 * resumes after the run. CPoll batches progress updates and Cancel checks, and ReadFileRecords
 * wraps the sink in a deblocker.
 */
#include "tape/extract/FileBlocks.h"

#include <filesystem>
#include <memory>

#include "platform/ErrorCodes.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/doc/ParallelInflate.h"
#include "tape/doc/Progress.h"
#include "tape/extract/PlainBlockRun.h"
#include "utility/ErrorText.h"
#include "utility/StringPrintf.h"

namespace {

// Cancel is polled after this many blocks or bytes, whichever comes first.
constexpr std::uint32_t kPollBlocks = 256;
// 8 << 20 is 8 MiB.
constexpr std::uint64_t kPollBytes = 8 << 20;

std::int64_t ImageSize(COrdavisDoc& doc)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(doc.GetPathName(), ec);
    // Gives -1 when the size cannot be read, so callers must test size >= 0 before comparing.
    return ec ? -1 : static_cast<std::int64_t>(size);
}

// Moves the progress display and asks for Cancel every so many blocks or
// bytes; false once cancelled.
class CPoll {
public:
    CPoll(CProgressJob* progress, std::int32_t firstChunk) : m_progress(progress), m_firstChunk(firstChunk) {}
    // Counts add up across calls and reset once either threshold is reached, so with 80-byte
    // blocks the check fires on every 256th block. The position is relative to firstChunk,
    // matching SetBounds(0, endChunk - firstChunk). Without a progress job it never reports a
    // cancel.
    bool Done(std::int32_t chunk, std::uint32_t blocks, std::uint64_t bytes)
    {
        m_blocks += blocks;
        m_bytes += bytes;
        if (m_blocks < kPollBlocks && m_bytes < kPollBytes)
            return true;
        m_blocks = 0;
        m_bytes = 0;
        if (m_progress == nullptr)
            return true;
        m_progress->SetPosition(chunk - m_firstChunk);
        return m_progress->PollCancel() == 0;
    }

private:
    CProgressJob* m_progress;
    std::int32_t m_firstChunk;
    std::uint32_t m_blocks = 0;
    std::uint64_t m_bytes = 0;
};

class CDeblockingSink final : public CBlockSink {
public:
    CDeblockingSink(const CRecordFormat& format, CRecordSink& records) : deblocker(format), m_records(records) {}
    bool Block(const std::uint8_t* data, std::size_t length, const CBlockPlace& place) override
    {
        return deblocker.Block(data, length, place, m_records);
    }
    CDeblocker deblocker;

private:
    CRecordSink& m_records;
};

}  // namespace

std::string ReadFailureText(COrdavisDoc& doc, std::int32_t chunk)
{
    std::int64_t end = 0;
    // Follows the block from its first chunk through its middle chunks and includes the first
    // chunk of any other kind, so end is where the whole block would stop in the image.
    for (std::int32_t i = chunk; i < doc.GetChunkCount(); ++i) {
        const CChunkInfo* info = doc.GetChunk(i);
        end = info->EndOffset();
        if (info->ChunkKind() != ckBlockBegin && info->ChunkKind() != ckBlockMiddle)
            break;
    }
    // An image file shorter than that end means the block was cut off. Otherwise the failure is
    // put down to the block buffer size.
    if (const std::int64_t size = ImageSize(doc); size >= 0 && size < end)
        return "the image ends inside this block";
    return StringPrintf("the block cannot be read past this byte (the largest block is %u bytes)",
                        static_cast<unsigned>(doc.GetMaxBlockSize()));
}

std::string CutEndText(COrdavisDoc& doc, const CTapeFile& file, std::int32_t lastBlock)
{
    // Only the last file, whose end chunk equals the chunk count, can run into the end of the
    // image.
    if (file.endChunk != doc.GetChunkCount())
        return {};
    const std::int64_t indexEnd = doc.GetEndChunk(file.endChunk)->m_nOffset;
    // The bytes past the last indexed chunk. For example, an image of 10,000 bytes with an index
    // ending at 9,200 reports 800 bytes of block lastBlock + 1. A failed size read makes this
    // negative, so nothing is reported.
    const std::int64_t missing = ImageSize(doc) - indexEnd;
    if (missing <= 0)
        return {};
    return BlockErrorText(CBlockPlace{lastBlock + 1, indexEnd}, 0,
                          StringPrintf("the image ends inside this block (%lld bytes of it are there)",
                                       static_cast<long long>(missing)));
}

CFileReadResult ReadFileBlocks(COrdavisDoc& doc, const CTapeFile& file, CBlockSink& sink, bool keepGoing,
                               CProgressJob* progress)
{
    CFileReadResult result;
    // May be null, which the compressed-run test below checks. Without it, compressed blocks go
    // through GetBlockData one at a time.
    const std::unique_ptr<CParallelInflate> ahead =
        CParallelInflate::Start(doc, CParallelInflate::EKeep::Bytes, file.firstChunk, file.endChunk);
    if (progress)
        progress->SetBounds(0, file.endChunk - file.firstChunk);
    CPoll poll(progress, file.firstChunk);
    auto cancelled = [&] {
        result.cancelled = true;
        result.error = FormatLastError(platform::kErrorOperationAborted);
        return result;
    };
    auto refused = [&] {
        result.stoppedBySink = true;
        return result;
    };
    CBlockPlace place;
    CPlainBlockRun run;
    std::vector<std::uint32_t> runSizes;
    // Only chunks that start a block advance place. Middle and end chunks of a multi-chunk block,
    // and any other kind, are skipped.
    for (std::int32_t chunk = file.firstChunk; chunk < file.endChunk; ++chunk) {
        const CChunkInfo* info = doc.GetChunk(chunk);
        const int kind = info->ChunkKind();
        if (kind != ckWholeBlock && kind != ckBlockBegin)
            continue;
        ++place.block;
        place.imageOffset = info->m_nOffset;

        // runSizes gives each block's length inside the one contiguous inflated buffer. Each extra
        // block is one chunk, so ++chunk leaves the loop on the run's last block.
        if (ahead && kind == ckWholeBlock && info->m_pHdr->IsCompressed()) {
            if (const COrdavisDoc::CInflatedRun taken = doc.TakeInflatedRun(chunk, file.endChunk, runSizes);
                taken.blocks > 0) {
                const std::uint8_t* data = taken.data;
                for (std::size_t b = 0; b < runSizes.size(); ++b) {
                    if (b > 0) {
                        ++chunk;
                        ++place.block;
                        place.imageOffset = doc.GetChunk(chunk)->m_nOffset;
                    }
                    if (!sink.Block(data, runSizes[b], place))
                        return refused();
                    data += runSizes[b];
                }
                result.bytesRead += taken.bytes;
                if (!poll.Done(chunk, static_cast<std::uint32_t>(taken.blocks), taken.bytes))
                    return cancelled();
                continue;
            }
        }

        // A result of 0 (not a plain run, or a failed or short first read) falls through to the
        // single-block path, which reports the failure.
        if (const std::int32_t blocks = run.Read(doc, chunk, info->m_nOffset, file.endChunk, doc.GetMaxBlockSize());
            blocks > 0) {
            bool first = true;
            for (const iovec& block : run.Blocks()) {
                if (!first) {
                    ++chunk;
                    ++place.block;
                    place.imageOffset = doc.GetChunk(chunk)->m_nOffset;
                }
                first = false;
                if (!sink.Block(static_cast<const std::uint8_t*>(block.iov_base), block.iov_len, place))
                    return refused();
            }
            result.bytesRead += run.Bytes();
            if (!poll.Done(chunk, static_cast<std::uint32_t>(blocks), run.Bytes()))
                return cancelled();
            continue;
        }

        const std::uint8_t* raw = nullptr;
        const std::uint8_t* data = nullptr;
        std::uint32_t rawLen = 0;
        std::uint32_t dataLen = 0;
        if (!doc.GetBlockData(chunk, raw, rawLen, data, dataLen)) {
            // Either no stored bytes came back, or data came back but not whole. Both count as a
            // read failure and are explained by ReadFailureText. The case of stored bytes without
            // data is a decompression failure.
            if (raw == nullptr || data != nullptr) {
                result.error = BlockErrorText(place, dataLen, ReadFailureText(doc, chunk));
                return result;
            }
            // keepGoing passes the stored bytes on as data with a warning instead of stopping.
            if (!keepGoing) {
                result.error = BlockErrorText(place, 0, "the block cannot be decompressed");
                return result;
            }
            result.warnings.push_back(
                BlockErrorText(place, 0, "the block cannot be decompressed; its stored bytes are taken as they are"));
            data = raw;
            dataLen = rawLen;
        }
        if (!sink.Block(data, dataLen, place))
            return refused();
        result.bytesRead += dataLen;
        if (!poll.Done(chunk, 1, dataLen))
            return cancelled();
    }
    // Even when every indexed block was read, a block cut by the image end is still an error.
    if (std::string cut = CutEndText(doc, file, place.block); !cut.empty()) {
        result.error = std::move(cut);
        return result;
    }
    if (progress)
        progress->SetPosition(file.endChunk - file.firstChunk);
    result.ok = true;
    return result;
}

CFileReadResult ReadFileRecords(COrdavisDoc& doc, const CTapeFile& file, const CRecordFormat& format,
                                CRecordSink& sink, bool keepGoing, CProgressJob* progress)
{
    CDeblockingSink blocks(format, sink);
    CFileReadResult result = ReadFileBlocks(doc, file, blocks, keepGoing, progress);
    // A deblocker that finds a broken record refuses the block and keeps its error, so that stop
    // is reported as an error rather than as the receiver's refusal.
    if (result.stoppedBySink && !blocks.deblocker.Error().empty()) {
        // The format broke, not the receiver.
        result.stoppedBySink = false;
        result.error = blocks.deblocker.Error();
    }
    // Finish runs only after a complete read and can fail on a record left unfinished at the end
    // of the file.
    if (result.ok && !blocks.deblocker.Finish()) {
        result.ok = false;
        result.error = blocks.deblocker.Error();
    }
    // Deblocker warnings are appended after the read's own warnings, whatever the outcome.
    result.warnings.insert(result.warnings.end(), blocks.deblocker.Warnings().begin(),
                           blocks.deblocker.Warnings().end());
    return result;
}
