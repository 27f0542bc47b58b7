#pragma once
// Salvage: a damaged image written again, as --convert writes it, with every
// block and tapemark the salvage's walk (tape/salvage/SalvageWalk.h) can
// prove and nothing else. Each gap it skipped, and each compressed block
// that does not inflate, is told to the caller in tape order as a line of
// text; the totals come back for the summary line. The image is read, never
// changed. An intact image gives the same new image as the plain conversion.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/File.h"
#include "tape/convert/TapeConvert.h"
#include "tape/format/TapeFormats.h"

class CProgressJob;

struct CSalvageTotals {
    std::uint64_t gaps = 0;
    std::uint64_t bytesSkipped = 0;
    // Blocks and tapemarks the walk saw lost; the skipped bytes may have
    // held more.
    std::uint64_t blocksLost = 0;
    std::uint64_t tapeMarksLost = 0;
    std::uint64_t undecodable = 0;  // compressed blocks that did not inflate
    std::uint64_t keptStored = 0;   // of those, written as they were stored
};

struct CSalvageOptions {
    // A compressed block that does not inflate is written as it was stored,
    // where the target can hold it so, instead of left out.
    bool keepUndecodable = false;
    std::size_t maxBlock = 2097152;  // the most bytes one block may hold
};

using SalvageNote = std::function<void(const std::string& line)>;

// Salvages the image open as image, of the given format, into a new image
// at path, under the rule of ConvertToFile. note (may be empty) hears each
// gap and each block that does not inflate as it is written.
[[nodiscard]] CConvertResult SalvageToFile(platform::File& image, const CTapeFormat& format,
                                           const CConvertOptions& options, const CSalvageOptions& salvage,
                                           const std::string& path, CProgressJob* progress,
                                           platform::OutputFile::EExisting existing, const SalvageNote& note,
                                           CSalvageTotals& totals);

// The format to salvage the image open as image in (RecogniseForSalvage of
// tape/salvage/SalvageWalk.h), or nullptr.
[[nodiscard]] const CTapeFormat* RecogniseSalvageFormat(platform::File& image);

// The line that ends a salvage: what was written and what was lost.
[[nodiscard]] std::string SalvageSummaryText(const CConvertResult& result, const CSalvageTotals& totals);
