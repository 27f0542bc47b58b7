/*
 * Salvages a damaged tape image into a new image file: SalvageWalk reports blocks, tapemarks and
 * gaps to a CSalvageWriter, which writes them through a TapeWriter. Items reach the writer in one
 * of three ways: runs of plain AWSTAPE chunks copied by the kernel through CPlainRun, straight
 * through Deliver, or through a COrderedCompressor whose deliver callback is Deliver, in tape
 * order. Gaps are held in a queue and reported only when their note comes back, so each message
 * names the file and block that were written before it. The counts kept in CConvertResult and
 * CSalvageTotals during the walk feed SalvageSummaryText.
 */
#include "tape/convert/SalvageConvert.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>
#include <stdexcept>

#include "platform/ErrorCodes.h"
#include "tape/convert/ConvertOutput.h"
#include "tape/convert/OrderedCompressor.h"
#include "tape/convert/PlainRun.h"
#include "tape/doc/ParallelInflate.h"
#include "tape/doc/Progress.h"
#include "tape/format/AWSHeaderRules.h"
#include "tape/salvage/ImageBytes.h"
#include "tape/salvage/SalvageWalk.h"
#include "tape/write/TapeWriter.h"
#include "utility/Decompress.h"
#include "utility/ErrorText.h"
#include "utility/StringPrintf.h"

namespace {

// The progress display counts in these steps of the image's size.
constexpr int kProgressSteps = 1000;

// Falls back to the target's first listed compression when the options name none.
const CConvertCompression& ChosenCompression(const CConvertOptions& options)
{
    return options.compression != nullptr ? *options.compression : options.target->compressions.front();
}

std::string Plural(std::uint64_t count, const char* one, const char* many)
{
    // Plural(1, "byte", "bytes") gives "1 byte"; a count of 0 or 2 takes the plural.
    return StringPrintf("%llu %s", static_cast<unsigned long long>(count), count == 1 ? one : many);
}

// How a block stored with these flag bytes inflates, and how it was stored.
struct CStoredAs {
    int method = 0;  // 0: nothing here inflates it
    tapewrite::Compression compression = tapewrite::Compression::None;
};

// The flags are tested in this order, so a block with both the zlib and bzip2 bits set is taken as
// zlib. A block with none of the three bits gets method 0, which the compressor does not try to
// inflate.
CStoredAs StoredAs(std::uint8_t flags1, std::uint8_t flags2)
{
    if ((flags1 & FLAGS1_ZLIB) != 0)
        return {kDecompressZlib, tapewrite::Compression::HetZlib};
    if ((flags1 & FLAGS1_BZIP2) != 0)
        return {kDecompressBzip2, tapewrite::Compression::HetBzip2};
    if ((flags2 & FLAGS2_BT_ZLIB) != 0)
        return {kDecompressZlib, tapewrite::Compression::BtZlib};
    return {0, tapewrite::Compression::BtHw};
}

class CSalvageWriter final : public CSalvageListener {
public:
    CSalvageWriter(tapewrite::TapeWriter& writer, CImageBytes& bytes, int imageFd, const CTapeFormat& format,
                   const CConvertOptions& options, const CSalvageOptions& salvage, CProgressJob* progress,
                   const SalvageNote& note, CConvertResult& result, CSalvageTotals& totals)
        : m_writer(writer), m_bytes(bytes), m_format(format), m_target(*options.target),
          m_compression(ChosenCompression(options)), m_options(options), m_salvage(salvage), m_progress(progress),
          m_note(note), m_result(result), m_totals(totals)
    {
        // A compressing target starts the pool at once. A plain AWSTAPE image going to a plain
        // AWSTAPE target gets a run for kernel copies. Any other case writes items directly until
        // a compressed block starts the pool.
        if (m_compression.compression != tapewrite::Compression::None)
            StartPool();
        else if (format.headerClass == EHeaderClass::Aws &&
                 tapewrite::HeaderClass(m_compression.format) == EHeaderClass::Aws)
            m_run.emplace(writer, imageFd,
                          options.target->chunked ? options.maxChunk : tapewrite::kMaxChunkData);
        if (m_progress)
            m_progress->SetBounds(0, kProgressSteps);
    }

    bool Block(const CSalvageBlock& block) override
    {
        const CChainObject& first = block.chunks.front();
        // Only a single-chunk block with a known previous length can be copied as it lies. Once a
        // pool exists it is skipped, since the pool may still hold earlier items and a copy would
        // overtake them. The header is rebuilt from the walk's fields so Take can compare it with
        // what the writer would write.
        if (m_run && !m_pool && block.chunks.size() == 1 && first.prevLen) {
            std::uint8_t header[6];
            AwsPutHeader(header, static_cast<std::uint16_t>(first.dataLen), static_cast<std::uint16_t>(*first.prevLen),
                         first.flags1, first.flags2);
            // A copied block never passes through Deliver, so its counts are advanced here.
            if (m_run->Take(header, first.offset)) {
                ++m_result.blocks;
                ++m_place.block;
                return true;
            }
        }
        // The run is copied before this block is written, so the output keeps tape order.
        if (m_run)
            m_run->Flush();
        if (!ReadSalvageBlock(m_bytes, block, m_stored))
            return false;
        const std::int64_t offset = block.Offset();
        // The pool is started with the first compressed block so that block can be inflated. From
        // then on every item goes through the pool, keeping the order.
        if (m_format.compressedBlocks && AwsIsCompressed(first.flags1, first.flags2)) {
            const CStoredAs stored = StoredAs(first.flags1, first.flags2);
            if (!m_pool)
                StartPool();
            // The image offset is the tag, so Deliver can name the block's place in its messages.
            m_pool->PutStoredBlock(m_stored.data(), m_stored.size(), stored.method, stored.compression, offset);
        } else if (m_pool) {
            m_pool->PutBlock(m_stored.data(), m_stored.size(), offset);
        } else {
            // m_stored is refilled for the next block, but the direct path writes this one before
            // returning, so the span stays valid for as long as it is used.
            COrderedCompressor::CItem item;
            item.stored = m_stored;
            item.tag = offset;
            Deliver(item);
        }
        return true;
    }

    bool TapeMark(const CChainObject& mark) override
    {
        if (m_run && !m_pool && mark.prevLen) {
            std::uint8_t header[6];
            // Length 0, FLAGS1_TAPEMARK and zero second flags are exactly what Take accepts as a
            // tapemark.
            AwsPutHeader(header, 0, static_cast<std::uint16_t>(*mark.prevLen), FLAGS1_TAPEMARK, 0);
            if (m_run->Take(header, mark.offset)) {
                CountTapeMark();
                return true;
            }
        }
        if (m_run)
            m_run->Flush();
        if (m_pool) {
            m_pool->PutTapeMark(mark.offset);
        } else {
            COrderedCompressor::CItem item;
            item.tapeMark = true;
            Deliver(item);
        }
        return true;
    }

    bool Gap(const CSalvageGap& gap) override
    {
        // The gap waits in m_gaps while a note takes its place among the items. It is reported
        // when the note comes back, after every earlier block has been written.
        m_gaps.push_back(gap);
        if (m_pool) {
            m_pool->PutNote(0);
        } else {
            COrderedCompressor::CItem item;
            item.note = true;
            Deliver(item);
        }
        return true;
    }

    bool At(std::int64_t offset) override
    {
        if (m_progress == nullptr)
            return true;
        // For example, offset 500 in an image of 2000 bytes gives position 500 * 1000 / 2000 =
        // 250. An empty image stays at 0 rather than dividing by zero.
        m_progress->SetPosition(m_bytes.Size() > 0 ? static_cast<int>(offset * kProgressSteps / m_bytes.Size()) : 0);
        // A nonzero poll means cancel: the result records the abort, and false stops the walk.
        if (m_progress->PollCancel() == 0)
            return true;
        m_result.cancelled = true;
        m_result.error = FormatLastError(platform::kErrorOperationAborted);
        return false;
    }

    void Finish()
    {
        // The run is copied and the pool drained here; the caller finishes the writer only after
        // this.
        if (m_run)
            m_run->Flush();
        if (m_pool)
            m_pool->Finish();
        if (m_progress)
            m_progress->SetPosition(kProgressSteps);
    }

    // Where the next block goes, for a message about a block the walk gave up.
    [[nodiscard]] CConvertPlace NextPlace(std::int64_t offset) const
    {
        // For example, after block 3 of a file, the next place is block 4 of that file at the
        // given offset.
        CConvertPlace place = m_place;
        ++place.block;
        place.offset = offset;
        return place;
    }

private:
    void StartPool()
    {
        // The level comes from the options, else the compression's default, else -1, which the
        // compressor takes as zlib's own default.
        const int level = m_options.level != 0 ? m_options.level
                          : m_compression.defaultLevel != 0 ? m_compression.defaultLevel
                                                            : -1;
        // maxBlock bounds what a stored compressed block may inflate to, the same limit the walk
        // puts on blocks.
        m_pool = std::make_unique<COrderedCompressor>(
            m_compression.compression, level, InflateThreadCount(m_options.threads),
            [this](const COrderedCompressor::CItem& item) { Deliver(item); }, m_salvage.maxBlock);
    }

    // Runs on the caller's thread, either directly from the listener calls or from inside the
    // pool's Put and Finish calls.
    void Deliver(const COrderedCompressor::CItem& item)
    {
        if (item.tapeMark) {
            m_writer.WriteTapeMark();
            CountTapeMark();
            return;
        }
        if (item.note) {
            // Notes come back in the order they were put, so the front gap is the one this note
            // stands for.
            Report(m_gaps.front());
            m_gaps.pop_front();
            return;
        }
        const CConvertPlace place = NextPlace(item.tag);
        if (item.undecodable) {
            ++m_totals.undecodable;
            // The block is kept only when the options ask for it and the target format can store
            // compressed blocks. Otherwise the message says why it was left out.
            const bool keep = m_salvage.keepUndecodable && tapewrite::FormatDescriptor(m_compression.format).compressedBlocks;
            Say(ConvertPlaceText(place, "the block cannot be decompressed; " +
                                            std::string(keep ? "kept as it was stored"
                                                        : m_salvage.keepUndecodable
                                                            ? "left out (" + std::string(m_target.name) +
                                                                  " cannot hold a compressed block)"
                                                            : "left out")));
            // A left-out block is not counted and does not advance the place.
            if (!keep)
                return;
            ++m_totals.keptStored;
            m_writer.WriteStoredBlock(item.stored, item.compression);
        } else {
            if (item.compression == tapewrite::Compression::None) {
                // A plain block the target refuses stops the conversion. Thrown from inside the
                // pool, it comes out of Put or Finish.
                if (std::string refused = ConvertRefusal(m_target, m_compression, item.stored.size());
                    !refused.empty())
                    throw std::runtime_error(ConvertPlaceText(place, refused));
            }
            m_writer.WriteStoredBlock(item.stored, item.compression);
        }
        ++m_result.blocks;
        // The place is set rather than incremented, because NextPlace already counted this block.
        m_place.block = place.block;
    }

    void CountTapeMark()
    {
        ++m_result.tapeMarks;
        // A tapemark begins the next file, whose block count starts again from 0.
        ++m_place.file;
        m_place.block = 0;
    }

    void Report(const CSalvageGap& gap)
    {
        ++m_totals.gaps;
        m_totals.bytesSkipped += static_cast<std::uint64_t>(gap.bytes);
        m_totals.blocksLost += gap.blocksLost;
        m_totals.tapeMarksLost += gap.tapeMarksLost;
        std::string where = StringPrintf("gap at image offset %lld in file %d", static_cast<long long>(gap.offset),
                                         m_place.file);
        where += m_place.block > 0 ? StringPrintf(", after block %d", m_place.block) : std::string(", at its start");
        Say(where + ": " + Plural(static_cast<std::uint64_t>(gap.bytes), "byte", "bytes") + " skipped" +
            (gap.toEnd ? " to the end of the image" : "") + ", at least " +
            Plural(gap.blocksLost, "block", "blocks") + " and " + Plural(gap.tapeMarksLost, "tapemark", "tapemarks") +
            " lost");
    }

    void Say(const std::string& line)
    {
        if (m_note)
            m_note(line);
    }

    tapewrite::TapeWriter& m_writer;
    CImageBytes& m_bytes;
    const CTapeFormat& m_format;
    const CConvertTarget& m_target;
    const CConvertCompression& m_compression;
    const CConvertOptions& m_options;
    const CSalvageOptions& m_salvage;
    CProgressJob* m_progress;
    const SalvageNote& m_note;
    CConvertResult& m_result;
    CSalvageTotals& m_totals;
    // Made at once where blocks are compressed, else with the first block
    // that comes compressed; from then on everything goes through it.
    std::unique_ptr<COrderedCompressor> m_pool;
    // Where blocks come out as they are: taken as runs for the kernel to copy.
    std::optional<CPlainRun> m_run;
    std::vector<std::uint8_t> m_stored;  // the block being handed on
    std::deque<CSalvageGap> m_gaps;  // put as notes, not yet handed back
    CConvertPlace m_place;           // of the last block written
};

}  // namespace

CConvertResult SalvageToFile(platform::File& image, const CTapeFormat& format, const CConvertOptions& options,
                             const CSalvageOptions& salvage, const std::string& path, CProgressJob* progress,
                             platform::OutputFile::EExisting existing, const SalvageNote& note,
                             CSalvageTotals& totals)
{
    // Bad options are reported before any output file is touched.
    if (std::string problem = CheckConvertOptions(options); !problem.empty()) {
        CConvertResult result;
        result.error = std::move(problem);
        return result;
    }
    // The libraries are looked for again; a block that needs a missing one
    // does not inflate and is reported as such.
    (void)Load_ZLIB_DLL();
    (void)Load_BZIP2_DLL();
    const CConvertCompression& compression = ChosenCompression(options);
    // Writes the salvaged image to the file named temporary. Returning false with result.error
    // set, or with result.cancelled set, reports failure.
    auto write = [&](const std::string& temporary, CConvertResult& result) {
        const std::int64_t size = image.Size();
        if (size < 0) {
            result.error = "cannot read the image: " + FormatLastError(platform::GetLastError());
            return false;
        }
        // Unchunked targets take the writer's largest chunk.
        const std::size_t maxChunk = options.target->chunked ? options.maxChunk : tapewrite::kMaxChunkData;
        tapewrite::TapeWriter writer(temporary, compression.format, maxChunk);
        CImageBytes bytes(image, size);
        CSalvageWriter out(writer, bytes, image.Descriptor(), format, options, salvage, progress, note, result, totals);
        std::int64_t where = 0;
        // where receives the offset at which the walk gave up, which names the place when a block
        // is too long.
        switch (SalvageWalk(bytes, format.headerClass, salvage.maxBlock, out, &where)) {
        case ESalvageEnd::Done: break;
        case ESalvageEnd::Stopped: return false;
        case ESalvageEnd::ReadError:
            result.error = "cannot read the image: " + FormatLastError(bytes.Error());
            return false;
        case ESalvageEnd::BlockTooLong:
            result.error = ConvertPlaceText(out.NextPlace(where),
                                            StringPrintf("the block is longer than the largest block, %zu bytes",
                                                         salvage.maxBlock));
            return false;
        }
        // The run and the pool must be emptied into the writer before it finishes, or their last
        // items would be lost.
        out.Finish();
        writer.Finish();
        result.bytesWritten = writer.BytesWritten();
        return true;
    };
    // WriteImageFile is told whether path names the image being read.
    return WriteImageFile(path, existing, image.IsNamedBy(path), {}, write);
}

const CTapeFormat* RecogniseSalvageFormat(platform::File& image)
{
    const std::int64_t size = image.Size();
    if (size < 0)
        return nullptr;
    CImageBytes bytes(image, size);
    return RecogniseForSalvage(image, bytes);
}

std::string SalvageSummaryText(const CConvertResult& result, const CSalvageTotals& totals)
{
    std::string text = "salvaged " + Plural(result.blocks, "block", "blocks") + " and " +
                       Plural(result.tapeMarks, "tapemark", "tapemarks") + "; " +
                       Plural(totals.gaps, "gap", "gaps") + ", " +
                       Plural(totals.bytesSkipped, "byte", "bytes") + " skipped, at least " +
                       Plural(totals.blocksLost, "block", "blocks") + " and " +
                       Plural(totals.tapeMarksLost, "tapemark", "tapemarks") + " lost";
    // The part about undecodable blocks is added only when there were any.
    if (totals.undecodable > 0)
        text += "; " + Plural(totals.undecodable, "block", "blocks") + " that cannot be decompressed, " +
                std::to_string(totals.keptStored) + " kept as stored";
    return text;
}
