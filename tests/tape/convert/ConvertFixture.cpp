/*
 * Helpers let the convert tests compare a tape's plan with what a document reads back.
 * PlannedItems walks the builder's chunk layout, while ReadItems and ChunkLengths open an image
 * through a fresh COrdavisDoc with a recording sink and walk its chunks. Options looks up a target
 * and a compression in the table. Convert opens an image and hands the document to ConvertToFile.
 * Each helper that opens an image owns its document and sink for that call only, and reports a
 * failed open as a test failure with an empty result.
 */
#include "tests/tape/convert/ConvertFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tape/doc/OrdavisDoc.h"

namespace convertfix {

std::vector<TapeItem> PlannedItems(const tapebuild::Image& image)
{
    std::vector<TapeItem> items;
    for (const tapebuild::ChunkLayout& chunk : image.chunks) {
        // A block split over several chunks gives one item, taken from its first chunk (whole or
        // begin). Continuation chunks are skipped, so this list matches ReadItems block for block.
        if (chunk.kind == ckTapeMark)
            items.push_back({true, {}});
        else if (chunk.kind == ckWholeBlock || chunk.kind == ckBlockBegin)
            items.push_back({false, image.blocks[static_cast<std::size_t>(chunk.block)].data});
    }
    return items;
}

std::vector<TapeItem> ReadItems(const std::string& path)
{
    docfix::RecordingSink sink;
    COrdavisDoc doc(COrdavisSettings{}, sink);
    std::vector<TapeItem> items;
    if (!doc.OnOpenDocument(path)) {
        ADD_FAILURE() << "cannot open " << path;
        return items;
    }
    for (std::int32_t chunk = 0; chunk < doc.GetChunkCount(); ++chunk) {
        const int kind = doc.GetChunk(chunk)->ChunkKind();
        if (kind == ckTapeMark) {
            items.push_back({true, {}});
        } else if (kind == ckWholeBlock || kind == ckBlockBegin) {
            const std::uint8_t* raw = nullptr;
            const std::uint8_t* data = nullptr;
            std::uint32_t rawLen = 0;
            std::uint32_t dataLen = 0;
            // GetBlockData gives both the bytes as stored (raw) and the decoded bytes, and only
            // the decoded ones go into the item. A failure is recorded, but the loop goes on.
            EXPECT_TRUE(doc.GetBlockData(chunk, raw, rawLen, data, dataLen)) << path << " chunk " << chunk;
            items.push_back({false, std::vector<std::uint8_t>(data, data + dataLen)});
        }
    }
    // Any message the document reported while reading counts as a failure. gtest evaluates the
    // streamed text only when the expectation fails, so front() is read only when there is a
    // message.
    EXPECT_TRUE(sink.messages.empty()) << sink.messages.front().text;
    return items;
}

std::vector<std::uint32_t> ChunkLengths(const std::string& path)
{
    docfix::RecordingSink sink;
    COrdavisDoc doc(COrdavisSettings{}, sink);
    std::vector<std::uint32_t> lengths;
    if (!doc.OnOpenDocument(path)) {
        ADD_FAILURE() << "cannot open " << path;
        return lengths;
    }
    for (std::int32_t chunk = 0; chunk < doc.GetChunkCount(); ++chunk)
        if (doc.GetChunk(chunk)->ChunkKind() != ckTapeMark)
            lengths.push_back(doc.GetChunk(chunk)->m_pHdr->CurLen());
    return lengths;
}

CConvertOptions Options(const std::string& target, const std::string& compression, int level)
{
    CConvertOptions options;
    options.target = FindConvertTarget(target);
    // An unknown target leaves target null and compression unset. An empty compression name also
    // leaves it unset, and callers then take the target's first compression.
    if (options.target != nullptr && !compression.empty())
        options.compression = FindConvertCompression(*options.target, compression);
    options.level = level;
    return options;
}

CConvertResult Convert(const std::string& image, const CConvertOptions& options, const std::string& out,
                       CProgressJob* progress, platform::OutputFile::EExisting existing)
{
    docfix::RecordingSink sink;
    COrdavisDoc doc(COrdavisSettings{}, sink);
    if (!doc.OnOpenDocument(image)) {
        ADD_FAILURE() << "cannot open " << image;
        return {};
    }
    // The document lives only for this call, so ConvertToFile has to finish with it before
    // returning.
    return ConvertToFile(doc, options, out, progress, existing);
}

std::vector<std::string> DirectoryNames(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no order, so the names are sorted before they are compared with
    // fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace convertfix
