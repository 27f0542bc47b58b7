/*
 * Expands a plan into an in-memory image. Each item repeats count times, and each tapemark
 * advances the file number. Each block is generated, stored through BlockCompressor, and split
 * into chunks by ChunkEncoder, which appends to image.bytes through a MemorySink and records every
 * chunk's layout. Each BlockLayout notes where its block's chunks begin and how many there are.
 */
#include <stdexcept>

#include "tape/write/BlockCompressor.h"
#include "tape/write/ChunkEncoder.h"
#include "tests/builder/TapeBuilder.h"

namespace tapebuild {

using tapewrite::BlockCompressor;
using tapewrite::ChunkEncoder;
using tapewrite::MemorySink;

namespace {

// Images built in memory are small; a description that expands past this is
// a mistake better caught than allowed to eat the machine's memory.
constexpr std::uint64_t kMaxMemoryImage = 1ull << 31;

}  // namespace

Image Build(const TapePlan& plan)
{
    Image image;
    image.format = plan.GetFormat();
    MemorySink sink(image.bytes);
    ChunkEncoder encoder(plan.GetFormat());
    BlockCompressor compressor;
    int file = 0;
    std::uint64_t blockIndex = 0;

    for (const PlanItem& item : plan.Items()) {
        for (std::uint64_t n = 0; n < item.count; ++n) {
            // Checked before every repetition, so a huge count stops soon after the image passes 2
            // GiB rather than after expanding fully.
            if (image.bytes.size() > kMaxMemoryImage)
                throw std::invalid_argument("description too big to build in memory; stream it with WritePlan");
            if (item.kind == PlanItem::Kind::TapeMarks) {
                // The tapemark chunk is recorded under the file it ends; the counter then moves on
                // to the next file.
                encoder.PutTapeMark(sink, &image.chunks, file);
                ++file;
                continue;
            }
            if (item.kind == PlanItem::Kind::Markers) {
                encoder.PutMarker(sink, item.marker);
                continue;
            }
            const BlockPlan& block = item.block;
            const bool hole = block.fill == Fill::Hole;
            // A hole left at Default is stored uncompressed whatever the format's default is; an
            // explicit compression is resolved and then refused below.
            const Compression compression =
                hole && block.options.compression == Compression::Default
                    ? Compression::None
                    : ResolveCompression(plan.GetFormat(), block.options.compression);
            if (hole && compression != Compression::None)
                throw std::invalid_argument("a hole block is never compressed");

            BlockLayout layout;
            layout.file = file;
            layout.compression = compression;
            // The chunk count before encoding is the index of this block's first chunk, and the
            // growth after encoding gives chunkCount.
            layout.firstChunk = static_cast<int>(image.chunks.size());
            layout.data = BlockData(block, blockIndex, plan.GetCharset());
            layout.stored = compressor.Store(layout.data, compression, plan.GetZlibLevel());
            // A per-block maxChunk of 0 falls back to the plan's.
            const std::size_t maxChunk = block.options.maxChunk ? block.options.maxChunk : plan.GetMaxChunk();
            encoder.PutBlock(sink, layout.stored.data(), layout.stored.size(), false, compression, maxChunk,
                             block.options.spareFlag, &image.chunks, static_cast<int>(image.blocks.size()), file,
                             block.options.oddPrevLen, block.options.recordClass);
            layout.chunkCount = static_cast<int>(image.chunks.size()) - layout.firstChunk;
            image.blocks.push_back(std::move(layout));
            ++blockIndex;
        }
    }
    return image;
}

}  // namespace tapebuild
