#include "tape/extract/Extract.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/ErrorCodes.h"
#include "platform/OutputFile.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/doc/ParallelInflate.h"
#include "tape/doc/Progress.h"
#include "tape/extract/Deblocker.h"
#include "tape/extract/FileBlocks.h"
#include "tape/extract/PlainBlockRun.h"
#include "tape/extract/TextLines.h"
#include "utility/CodePage.h"
#include "utility/ErrorText.h"
#include "utility/StringPrintf.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kFirstBufferSize = 64 << 10;
// Cancel is polled after this many blocks or bytes, whichever comes first.
constexpr std::uint32_t kPollBlocks = 256;
constexpr std::uint64_t kPollBytes = 8 << 20;

// Collects output into large writes; the first failure sticks.
class CBufferedOutput {
public:
    // --all writes thousands of small files: the buffer starts small and
    // uncleared, and grows to kBufferSize once a file fills it. A cleared
    // megabyte for each file took 75% of --all's time (bench/hostile).
    explicit CBufferedOutput(platform::OutputFile& out)
        : m_out(out), m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(kFirstBufferSize)),
          m_size(kFirstBufferSize)
    {
    }
    CBufferedOutput(const CBufferedOutput&) = delete;
    CBufferedOutput& operator=(const CBufferedOutput&) = delete;

    bool Put(const std::uint8_t* data, std::size_t count)
    {
        if (m_used + count > m_size) {
            if (!Flush())
                return false;
            Grow(kBufferSize);
            if (count >= m_size)
                return Send(data, count);
        }
        std::memcpy(m_buffer.get() + m_used, data, count);
        m_used += count;
        return true;
    }
    // Room for count bytes at the end of the buffer, or null after a failure.
    std::uint8_t* Reserve(std::size_t count)
    {
        if (m_used + count > m_size) {
            if (!Flush())
                return nullptr;
            Grow(std::max(count, kBufferSize));
        }
        return m_buffer.get() + m_used;
    }
    void Advance(std::size_t count) { m_used += count; }
    // As Put, but a file takes a large piece straight from data.
    bool PutLarge(const std::uint8_t* data, std::size_t count)
    {
        if (m_out.IsStandardOutput() || count < kBufferSize / 8)
            return Put(data, count);
        return Flush() && Send(data, count);
    }
    // Writes the blocks of run after what the buffer holds, without copying
    // them into it where the output is a file. Standard output takes them
    // block by block through the buffer, so that a reader sees the same
    // bytes before a failure whichever way the blocks were read.
    bool PutRun(CPlainBlockRun& run)
    {
        if (m_out.IsStandardOutput()) {
            for (const iovec& block : run.Blocks())
                if (!Put(static_cast<const std::uint8_t*>(block.iov_base), block.iov_len))
                    return false;
            return true;
        }
        if (!Flush())
            return false;
        iovec* pieces = run.Pack();
        if (!m_out.WritePieces(pieces, run.PieceCount())) {
            m_failure = platform::GetLastError();
            return false;
        }
        m_written += run.Bytes();
        return true;
    }
    bool Flush()
    {
        const bool ok = Send(m_buffer.get(), m_used);
        m_used = 0;
        return ok;
    }
    [[nodiscard]] bool Failed() const { return m_failure != 0; }
    [[nodiscard]] platform::ErrorCode Failure() const { return m_failure; }
    [[nodiscard]] std::uint64_t Written() const { return m_written; }

private:
    // Only when the buffer is empty.
    void Grow(std::size_t size)
    {
        if (size > m_size) {
            m_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
            m_size = size;
        }
    }
    bool Send(const std::uint8_t* data, std::size_t count)
    {
        if (m_failure != 0)
            return false;
        if (count == 0)
            return true;
        if (!m_out.Write(data, count)) {
            m_failure = platform::GetLastError();
            return false;
        }
        m_written += count;
        return true;
    }

    platform::OutputFile& m_out;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_size;
    std::size_t m_used = 0;
    std::uint64_t m_written = 0;
    platform::ErrorCode m_failure = 0;
};

class CRecordWriter final : public CRecordSink {
public:
    explicit CRecordWriter(CBufferedOutput& out) : m_out(out) {}
    bool Record(const std::uint8_t* data, std::size_t length) override
    {
        ++records;
        return m_out.Put(data, length);
    }
    std::uint64_t records = 0;

private:
    CBufferedOutput& m_out;
};

class CLineWriter final : public CRecordSink {
public:
    CLineWriter(CBufferedOutput& out, int codePage, bool strip) : m_out(out), m_encoder(codePage, strip) {}
    bool Record(const std::uint8_t* data, std::size_t length) override
    {
        ++records;
        std::uint8_t* room = m_out.Reserve(CTextLineEncoder::MaxLineBytes(length));
        if (room == nullptr)
            return false;
        m_out.Advance(m_encoder.Encode(data, length, room));
        return true;
    }
    std::uint64_t records = 0;

private:
    CBufferedOutput& m_out;
    CTextLineEncoder m_encoder;
};

// Counts blocks done; every kPollBlocks blocks or kPollBytes bytes moves the
// progress display and asks it for Cancel. False once cancelled, with the
// result saying so.
bool PollExtraction(CProgressJob* progress, std::int32_t position, std::uint32_t blocks,
                    std::uint32_t& blocksSincePoll, std::uint64_t& bytesSincePoll, CExtractResult& result)
{
    blocksSincePoll += blocks;
    if (blocksSincePoll < kPollBlocks && bytesSincePoll < kPollBytes)
        return true;
    blocksSincePoll = 0;
    bytesSincePoll = 0;
    if (progress) {
        progress->SetPosition(position);
        if (progress->PollCancel() != 0) {
            result.cancelled = true;
            result.error = FormatLastError(platform::kErrorOperationAborted);
            return false;
        }
    }
    return true;
}

}  // namespace

CRecordFormat EffectiveRecordFormat(const CTapeFile& file, const CExtractOptions& options)
{
    if (options.recordFormat)
        return *options.recordFormat;
    return file.LabelFormat().value_or(CRecordFormat{});
}

int ResolveTextCodePage(int requested, const CTapeFiles& files, int ebcdicCodePage)
{
    if (requested != 0)
        return requested;
    if (files.HasEbcdicLabels())
        return ebcdicCodePage == kCodePage20924 ? kCodePage924 : ebcdicCodePage;
    return kCodePage1252;
}

CExtractResult ExtractData(COrdavisDoc& doc, const CTapeFile& file, const CExtractOptions& options,
                           platform::OutputFile& out, CProgressJob* progress)
{
    CExtractResult result;
    CBufferedOutput output(out);
    CDeblocker deblocker(EffectiveRecordFormat(file, options));
    std::unique_ptr<CRecordSink> sink;
    CRecordWriter* records = nullptr;
    CLineWriter* lines = nullptr;
    if (options.mode == EExtractMode::Records) {
        sink = std::make_unique<CRecordWriter>(output);
        records = static_cast<CRecordWriter*>(sink.get());
    } else if (options.mode == EExtractMode::Text) {
        sink = std::make_unique<CLineWriter>(output, options.codePage == 0 ? kCodePage1252 : options.codePage,
                                             options.stripTrailingBlanks);
        lines = static_cast<CLineWriter*>(sink.get());
    }
    auto writeFailed = [&] {
        result.error = "cannot write " + out.Target() + ": " + FormatLastError(output.Failure());
        return result;
    };

    // Compressed blocks inflate on every core ahead of the extraction, which
    // takes their bytes in tape order.
    const std::unique_ptr<CParallelInflate> ahead =
        CParallelInflate::Start(doc, CParallelInflate::EKeep::Bytes, file.firstChunk, file.endChunk);
    if (progress)
        progress->SetBounds(0, file.endChunk - file.firstChunk);
    std::uint32_t blocksSincePoll = 0;
    std::uint64_t bytesSincePoll = 0;
    CBlockPlace place;
    // Hands one block's data on: to the records or lines, or as it is. False
    // once that failed, with the result saying why.
    auto putBlock = [&](const std::uint8_t* data, std::uint32_t length) {
        if (sink) {
            if (deblocker.Block(data, length, place, *sink))
                return true;
            if (output.Failed())
                writeFailed();
            else
                result.error = deblocker.Error();
            return false;
        }
        ++result.records;
        if (output.Put(data, length))
            return true;
        writeFailed();
        return false;
    };
    CPlainBlockRun run;
    std::vector<std::uint32_t> runSizes;
    for (std::int32_t chunk = file.firstChunk; chunk < file.endChunk; ++chunk) {
        const CChunkInfo* info = doc.GetChunk(chunk);
        const int kind = info->ChunkKind();
        if (kind != ckWholeBlock && kind != ckBlockBegin)
            continue;
        ++place.block;
        place.imageOffset = info->m_nOffset;

        // Blocks the threads inflated ahead come a batch at a time: a file
        // takes raw data straight from the threads' output.
        if (ahead && kind == ckWholeBlock && info->m_pHdr->IsCompressed()) {
            if (const COrdavisDoc::CInflatedRun taken = doc.TakeInflatedRun(chunk, file.endChunk, runSizes);
                taken.blocks > 0) {
                if (!sink && !out.IsStandardOutput()) {
                    if (!output.PutLarge(taken.data, taken.bytes))
                        return writeFailed();
                    result.records += static_cast<std::uint64_t>(taken.blocks);
                    chunk += taken.blocks - 1;
                    place.block += taken.blocks - 1;
                    place.imageOffset = doc.GetChunk(chunk)->m_nOffset;
                } else {
                    const std::uint8_t* data = taken.data;
                    for (std::size_t b = 0; b < runSizes.size(); ++b) {
                        if (b > 0) {
                            ++chunk;
                            ++place.block;
                            place.imageOffset = doc.GetChunk(chunk)->m_nOffset;
                        }
                        if (!putBlock(data, runSizes[b]))
                            return result;
                        data += runSizes[b];
                    }
                }
                bytesSincePoll += taken.bytes;
                if (!PollExtraction(progress, chunk - file.firstChunk, static_cast<std::uint32_t>(taken.blocks),
                                    blocksSincePoll, bytesSincePoll, result))
                    return result;
                continue;
            }
        }

        if (!sink) {
            if (const std::int32_t blocks =
                    run.Read(doc, chunk, info->m_nOffset, file.endChunk, doc.GetMaxBlockSize());
                blocks > 0) {
                if (!output.PutRun(run))
                    return writeFailed();
                chunk += blocks - 1;
                place.block += blocks - 1;
                place.imageOffset = run.LastOffset();
                result.records += static_cast<std::uint64_t>(blocks);
                bytesSincePoll += run.Bytes();
                if (!PollExtraction(progress, chunk - file.firstChunk, static_cast<std::uint32_t>(blocks),
                                    blocksSincePoll, bytesSincePoll, result))
                    return result;
                continue;
            }
        }

        // A plain one-chunk block that no run takes (FakeTape, or one the
        // index keeps whole) goes from the image straight into the output
        // buffer. Anything unusual, a short read included, takes the general
        // path below, which reports it.
        if (!sink && kind == ckWholeBlock && !info->m_pHdr->IsCompressed() &&
            info->m_pHdr->CurLen() <= doc.GetMaxBlockSize()) {
            const std::uint32_t length = info->m_pHdr->CurLen();
            std::uint8_t* const target = output.Reserve(length);
            if (target == nullptr)
                return writeFailed();
            std::size_t got = 0;
            if (doc.ReadImage(info->m_nOffset + static_cast<std::int64_t>(info->m_pHdr->HdrSize()), target, length,
                              &got) &&
                got == length) {
                output.Advance(length);
                ++result.records;
                bytesSincePoll += length;
                if (!PollExtraction(progress, chunk - file.firstChunk, 1, blocksSincePoll, bytesSincePoll, result))
                    return result;
                continue;
            }
        }

        const std::uint8_t* raw = nullptr;
        const std::uint8_t* data = nullptr;
        std::uint32_t rawLen = 0;
        std::uint32_t dataLen = 0;
        if (!doc.GetBlockData(chunk, raw, rawLen, data, dataLen)) {
            if (raw == nullptr || data != nullptr) {
                result.error = BlockErrorText(place, dataLen, ReadFailureText(doc, chunk));
                return result;
            }
            if (!options.keepGoing) {
                result.error = BlockErrorText(place, 0, "the block cannot be decompressed");
                return result;
            }
            result.warnings.push_back(
                BlockErrorText(place, 0, "the block cannot be decompressed; its stored bytes are taken as they are"));
            data = raw;
            dataLen = rawLen;
        }

        if (!putBlock(data, dataLen))
            return result;
        bytesSincePoll += dataLen;
        if (!PollExtraction(progress, chunk - file.firstChunk, 1, blocksSincePoll, bytesSincePoll, result))
            return result;
    }

    // A file that the image ends in without a tapemark may have lost a block
    // the scan could not take in: the bytes after the last complete chunk.
    if (std::string cut = CutEndText(doc, file, place.block); !cut.empty()) {
        result.error = std::move(cut);
        return result;
    }
    if (!deblocker.Finish()) {
        result.error = deblocker.Error();
        return result;
    }
    if (!output.Flush())
        return writeFailed();
    if (progress)
        progress->SetPosition(file.endChunk - file.firstChunk);
    result.warnings.insert(result.warnings.end(), deblocker.Warnings().begin(), deblocker.Warnings().end());
    if (records)
        result.records = records->records;
    if (lines)
        result.records = lines->records;
    result.bytesWritten = output.Written();
    result.ok = true;
    return result;
}

CExtractResult ExtractToFile(COrdavisDoc& doc, const CTapeFile& file, const CExtractOptions& options,
                             const std::string& path, CProgressJob* progress,
                             platform::OutputFile::EExisting existing)
{
    platform::OutputFile out;
    if (doc.IsImageNamedBy(path)) {
        CExtractResult result;
        result.outputIsImage = true;
        result.error = path + " is the tape image itself; extracting onto it would lose the tape";
        return result;
    }
    if (!out.Create(path, existing)) {
        CExtractResult result;
        if (platform::GetLastError() == platform::kErrorFileExists) {
            result.outputExists = true;
            result.error = path + " already exists";
        } else {
            result.error = "cannot write " + path + ": " + FormatLastError(platform::GetLastError());
        }
        return result;
    }
    CExtractResult result = ExtractData(doc, file, options, out, progress);
    if (!result.ok) {
        out.Abandon();
        return result;
    }
    if (!out.Commit()) {
        result.ok = false;
        result.outputExists = platform::GetLastError() == platform::kErrorFileExists;
        result.error = result.outputExists ? path + " already exists"
                                           : "cannot write " + path + ": " + FormatLastError(platform::GetLastError());
    }
    return result;
}
