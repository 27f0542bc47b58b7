#pragma once
// Converting an open tape image to another format: every block and tapemark
// written in order with the same bytes, blocks inflated through the document
// (which reports damage as everywhere else) and stored as the target asks,
// split into chunks as it needs. Blocks the target cannot hold are found by
// a pass over the block sizes before anything is written. The new image is
// written under a temporary name beside its own and renamed only when whole.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/OutputFile.h"
#include "tape/convert/ConvertTarget.h"

class COrdavisDoc;
class CProgressJob;

struct CConvertOptions {
    const CConvertTarget* target = nullptr;
    // One of target's compressions; null for its default.
    const CConvertCompression* compression = nullptr;
    int level = 0;  // 0: the compression's default
    std::size_t maxChunk = tapewrite::kMaxChunkData;  // where the target is chunked
    int threads = 0;  // threads that compress; 0: InflateThreadCount's choice
};

struct CConvertResult {
    bool ok = false;
    bool cancelled = false;
    bool outputExists = false;  // refused: a file was at the output's name already
    bool outputIsImage = false;  // refused: the output's name is the image's
    std::string error;  // why it failed; names file, block and image offset for a block
    std::uint64_t blocks = 0;
    std::uint64_t tapeMarks = 0;
    std::uint64_t bytesWritten = 0;
};

// Checks the options against their target; gives why they do not fit, or "".
[[nodiscard]] std::string CheckConvertOptions(const CConvertOptions& options);

// Converts doc's image into a new image at path. Never onto the open image,
// however path spells it; a file already at path is replaced only as
// existing says; a pipe or device is refused (an image is a file). progress
// (may be null) follows the passes over the chunks; its Cancel stops them,
// and nothing is left at path.
[[nodiscard]] CConvertResult ConvertToFile(COrdavisDoc& doc, const CConvertOptions& options, const std::string& path,
                                           CProgressJob* progress,
                                           platform::OutputFile::EExisting existing =
                                               platform::OutputFile::EExisting::Refuse);

// What --convert and the Save Copy As dialog ask for.
struct CConvertRequest {
    CConvertOptions options;
    std::string output;
    bool replaceExisting = false;
    // Salvage a damaged image (tape/convert/SalvageConvert.h), keeping a
    // compressed block that does not inflate as it was stored when asked.
    bool salvage = false;
    bool keepUndecodable = false;
};
