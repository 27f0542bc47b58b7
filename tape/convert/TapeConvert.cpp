#include "tape/convert/TapeConvert.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/ErrorCodes.h"
#include "tape/convert/ConvertOutput.h"
#include "tape/convert/OrderedCompressor.h"
#include "tape/convert/PlainRun.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/doc/ParallelInflate.h"
#include "tape/doc/Progress.h"
#include "tape/write/TapeWriter.h"
#include "utility/ErrorText.h"
#include "utility/StringPrintf.h"

namespace {

// Cancel is polled after this many blocks or bytes, whichever comes first.
constexpr std::uint32_t kPollBlocks = 256;
constexpr std::uint64_t kPollBytes = 8 << 20;

const CConvertCompression& ChosenCompression(const CConvertOptions& options)
{
    return options.compression != nullptr ? *options.compression : options.target->compressions.front();
}

std::int64_t ImageSize(const COrdavisDoc& doc)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(doc.GetPathName(), ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

class CConverter {
public:
    CConverter(COrdavisDoc& doc, const CConvertOptions& options, CProgressJob* progress, CConvertResult& result)
        : m_doc(doc), m_target(*options.target), m_compression(ChosenCompression(options)), m_options(options),
          m_progress(progress), m_result(result)
    {
    }

    // The pass before anything is written: every block the target cannot
    // hold, and a tail the image lost. False with the result saying why.
    bool CheckBlocks();
    // Writes the new image to path, which out made.
    bool Write(const std::string& path);

private:
    struct CBlockStart {
        bool compressed = false;
        std::uint64_t storedLength = 0;  // of all its chunks' data
    };
    // Follows the chunks of the block at chunk: whether it is compressed and
    // how long its stored bytes are.
    CBlockStart Measure(std::int32_t chunk);
    // Why the target cannot hold a block of size bytes, or nothing.
    [[nodiscard]] std::optional<std::string> Refusal(std::uint64_t size) const;
    // Why the block at chunk could not be read.
    [[nodiscard]] std::string ReadFailure(std::int32_t chunk, bool undecodable);
    // Moves the progress display and asks it for Cancel every so often.
    bool Poll(std::int32_t chunk, std::uint64_t bytes);
    bool Fail(const CConvertPlace& place, const std::string& what)
    {
        m_result.error = ConvertPlaceText(place, what);
        return false;
    }
    // Steps place on to the chunk's block or past its tapemark; gives the
    // chunk's kind.
    static int Step(const CChunkInfo& info, CConvertPlace& place);

    COrdavisDoc& m_doc;
    const CConvertTarget& m_target;
    const CConvertCompression& m_compression;
    const CConvertOptions& m_options;
    CProgressJob* m_progress;
    CConvertResult& m_result;
    std::uint32_t m_blocksSincePoll = 0;
    std::uint64_t m_bytesSincePoll = 0;
};

int CConverter::Step(const CChunkInfo& info, CConvertPlace& place)
{
    const int kind = info.ChunkKind();
    if (kind == ckTapeMark) {
        ++place.file;
        place.block = 0;
    } else if (kind == ckWholeBlock || kind == ckBlockBegin) {
        ++place.block;
        place.offset = info.m_nOffset;
    }
    return kind;
}

CConverter::CBlockStart CConverter::Measure(std::int32_t chunk)
{
    CBlockStart start;
    const CChunkInfo* info = m_doc.GetChunk(chunk);
    start.compressed = info->m_pHdr->IsCompressed();
    start.storedLength = info->m_pHdr->CurLen();
    if (info->ChunkKind() == ckWholeBlock)
        return start;
    for (std::int32_t i = chunk + 1; i < m_doc.GetChunkCount(); ++i) {
        info = m_doc.GetChunk(i);
        const int kind = info->ChunkKind();
        if (kind != ckBlockMiddle && kind != ckBlockEnd)
            break;
        start.storedLength += info->m_pHdr->CurLen();
        if (kind == ckBlockEnd)
            break;
    }
    return start;
}

std::optional<std::string> CConverter::Refusal(std::uint64_t size) const
{
    std::string refused = ConvertRefusal(m_target, m_compression, size);
    return refused.empty() ? std::nullopt : std::optional<std::string>(std::move(refused));
}

std::string CConverter::ReadFailure(std::int32_t chunk, bool undecodable)
{
    if (undecodable)
        return "the block cannot be decompressed";
    const CBlockStart start = Measure(chunk);
    if (start.storedLength > m_doc.GetMaxBlockSize())
        return StringPrintf("the block is longer than the largest block, %u bytes",
                            static_cast<unsigned>(m_doc.GetMaxBlockSize()));
    return "the block cannot be read";
}

bool CConverter::Poll(std::int32_t chunk, std::uint64_t bytes)
{
    ++m_blocksSincePoll;
    m_bytesSincePoll += bytes;
    if (m_blocksSincePoll < kPollBlocks && m_bytesSincePoll < kPollBytes)
        return true;
    m_blocksSincePoll = 0;
    m_bytesSincePoll = 0;
    if (m_progress == nullptr)
        return true;
    m_progress->SetPosition(chunk);
    if (m_progress->PollCancel() == 0)
        return true;
    m_result.cancelled = true;
    m_result.error = FormatLastError(platform::kErrorOperationAborted);
    return false;
}

bool CConverter::CheckBlocks()
{
    const std::int32_t count = m_doc.GetChunkCount();
    // A compressed block's size is known only once it is inflated: its
    // blocks are measured (on every core) where a largest block can refuse
    // them. Where only the empty block can be refused, the writing pass
    // finds one: inflating the whole tape twice for it would not pay.
    const bool measureCompressed = m_target.maxBlock != SIZE_MAX;
    std::unique_ptr<CParallelInflate> ahead;
    if (measureCompressed)
        ahead = CParallelInflate::Start(m_doc, CParallelInflate::EKeep::Sizes, 0, count);
    if (m_progress)
        m_progress->SetBounds(0, count);
    CConvertPlace place;
    for (std::int32_t chunk = 0; chunk < count; ++chunk) {
        const int kind = Step(*m_doc.GetChunk(chunk), place);
        if (kind != ckWholeBlock && kind != ckBlockBegin)
            continue;
        // The end of the file cut this block's data: the list shows it as
        // "(error)", and a copy would lose it.
        if (chunk == m_doc.CutBlockChunk())
            return Fail(place, StringPrintf("the image ends inside this block (%lld bytes of it are there)",
                                            static_cast<long long>(m_doc.CutBlockBytes())));
        const CBlockStart start = Measure(chunk);
        std::uint64_t size = start.storedLength;
        if (start.compressed) {
            if (!measureCompressed) {
                if (!Poll(chunk, 0))
                    return false;
                continue;
            }
            const COrdavisDoc::CBlockSize measured = m_doc.GetBlockSize(chunk);
            if (!measured.ok)
                return Fail(place, ReadFailure(chunk, measured.storedLen > 0));
            size = measured.size;
        }
        if (const std::optional<std::string> refused = Refusal(size))
            return Fail(place, *refused);
        if (!Poll(chunk, start.compressed ? size : 0))
            return false;
    }
    // A tape that ends without a tapemark may have lost a block the scan
    // could not take in: the bytes after the last complete chunk.
    const std::int64_t indexEnd = m_doc.GetEndChunk(count)->m_nOffset;
    if (const std::int64_t missing = ImageSize(m_doc) - indexEnd; missing > 0) {
        ++place.block;
        place.offset = indexEnd;
        return Fail(place, StringPrintf("the image ends inside this block (%lld bytes of it are there)",
                                        static_cast<long long>(missing)));
    }
    return true;
}

bool CConverter::Write(const std::string& path)
{
    const bool compressing = m_compression.compression != tapewrite::Compression::None;
    const int level = m_options.level != 0 ? m_options.level
                      : m_compression.defaultLevel != 0 ? m_compression.defaultLevel
                                                        : -1;
    const std::size_t maxChunk = m_target.chunked ? m_options.maxChunk : tapewrite::kMaxChunkData;
    tapewrite::TapeWriter writer(path, m_compression.format, maxChunk);
    std::unique_ptr<COrderedCompressor> compressor;
    if (compressing) {
        const int threads = InflateThreadCount(m_options.threads != 0 ? m_options.threads : m_doc.GetInflateThreads());
        compressor = std::make_unique<COrderedCompressor>(
            m_compression.compression, level, threads, [&](const COrderedCompressor::CItem& item) {
                if (item.tapeMark)
                    writer.WriteTapeMark();
                else
                    writer.WriteStoredBlock(item.stored, item.compression);
            });
    }

    const std::int32_t count = m_doc.GetChunkCount();
    // Compressed blocks inflate on every core ahead of the pass, which takes
    // their bytes in tape order.
    const std::unique_ptr<CParallelInflate> ahead =
        CParallelInflate::Start(m_doc, CParallelInflate::EKeep::Bytes, 0, count);
    // Plain blocks of an AWSTAPE image that come out as they are go by
    // kernel copy.
    std::optional<CPlainRun> run;
    if (!compressing && m_doc.GetTapeFormat().headerClass == EHeaderClass::Aws &&
        tapewrite::HeaderClass(m_compression.format) == EHeaderClass::Aws)
        run.emplace(writer, m_doc.GetImageFile().Descriptor(), maxChunk);
    if (m_progress)
        m_progress->SetBounds(0, count);
    CConvertPlace place;
    for (std::int32_t chunk = 0; chunk < count; ++chunk) {
        const CChunkInfo& info = *m_doc.GetChunk(chunk);
        const int kind = Step(info, place);
        if (run && (kind == ckTapeMark || kind == ckWholeBlock) && run->Take(info.m_pHdr->HdrBytes(), info.m_nOffset)) {
            if (kind == ckTapeMark) {
                ++m_result.tapeMarks;
                continue;
            }
            ++m_result.blocks;
            if (!Poll(chunk, info.m_pHdr->CurLen()))
                return false;
            continue;
        }
        if (run)
            run->Flush();
        if (kind == ckTapeMark) {
            if (compressor)
                compressor->PutTapeMark(chunk);
            else
                writer.WriteTapeMark();
            ++m_result.tapeMarks;
            continue;
        }
        if (kind != ckWholeBlock && kind != ckBlockBegin)
            continue;
        const std::uint8_t* raw = nullptr;
        const std::uint8_t* data = nullptr;
        std::uint32_t rawLen = 0;
        std::uint32_t dataLen = 0;
        if (!m_doc.GetBlockData(chunk, raw, rawLen, data, dataLen))
            return Fail(place, ReadFailure(chunk, raw != nullptr && data == nullptr));
        if (const std::optional<std::string> refused = Refusal(dataLen))
            return Fail(place, *refused);
        if (compressor)
            compressor->PutBlock(data, dataLen, chunk);
        else
            writer.WriteStoredBlock({data, dataLen}, tapewrite::Compression::None);
        ++m_result.blocks;
        if (!Poll(chunk, dataLen))
            return false;
    }
    if (run)
        run->Flush();
    if (compressor)
        compressor->Finish();
    writer.Finish();
    m_result.bytesWritten = writer.BytesWritten();
    if (m_progress)
        m_progress->SetPosition(count);
    return true;
}

}  // namespace

std::string CheckConvertOptions(const CConvertOptions& options)
{
    if (options.target == nullptr)
        return "no target format";
    const CConvertCompression& compression = ChosenCompression(options);
    if (options.compression != nullptr &&
        FindConvertCompression(*options.target, options.compression->name) != options.compression)
        return std::string(options.target->name) + " cannot store blocks " + std::string(compression.name);
    if (options.level != 0 && (options.level < compression.lowLevel || options.level > compression.highLevel)) {
        if (compression.lowLevel == 0)
            return "blocks stored " + std::string(compression.name == "none" ? "uncompressed" : compression.name) +
                   " have no level";
        return StringPrintf("the %s level must be %d to %d, not %d", std::string(compression.name).c_str(),
                            compression.lowLevel, compression.highLevel, options.level);
    }
    if (options.maxChunk != tapewrite::kMaxChunkData && !options.target->chunked)
        return std::string(options.target->name) + " stores every block in one chunk: it takes no chunk size";
    if (options.maxChunk == 0 || options.maxChunk > tapewrite::kMaxChunkData)
        return "the chunk size must be 1 to 65535";
    return {};
}

CConvertResult ConvertToFile(COrdavisDoc& doc, const CConvertOptions& options, const std::string& path,
                             CProgressJob* progress, platform::OutputFile::EExisting existing)
{
    if (std::string problem = CheckConvertOptions(options); !problem.empty()) {
        CConvertResult result;
        result.error = std::move(problem);
        return result;
    }
    // Both steps are given the same result to fill in.
    std::optional<CConverter> converter;
    auto start = [&](CConvertResult& result) -> CConverter& {
        if (!converter)
            converter.emplace(doc, options, progress, result);
        return *converter;
    };
    // Every block is known to fit before anything is made at path.
    return WriteImageFile(
        path, existing, doc.IsImageNamedBy(path), [&](CConvertResult& result) { return start(result).CheckBlocks(); },
        [&](const std::string& temporary, CConvertResult& result) { return start(result).Write(temporary); });
}
