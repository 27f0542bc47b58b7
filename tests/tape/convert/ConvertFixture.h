#pragma once
// Reading a converted image back: every block's bytes and every tapemark in
// order, through a document of its own, and the conversion of one image
// file by the engine.

#include <cstdint>
#include <string>
#include <vector>

#include "tape/convert/TapeConvert.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/Recorders.h"

namespace convertfix {

// One block (its bytes) or a tapemark.
struct TapeItem {
    bool tapeMark = false;
    std::vector<std::uint8_t> data;
    bool operator==(const TapeItem&) const = default;
};

// What a tape holds, as its plan built it.
[[nodiscard]] std::vector<TapeItem> PlannedItems(const tapebuild::Image& image);

// What the image at path holds as the document reads it; a block that
// cannot be read fails the test.
[[nodiscard]] std::vector<TapeItem> ReadItems(const std::string& path);

// Data lengths of the chunks of the image at path, tapemarks left out.
[[nodiscard]] std::vector<std::uint32_t> ChunkLengths(const std::string& path);

// The options for a target and compression of the table ("" for the default).
[[nodiscard]] CConvertOptions Options(const std::string& target, const std::string& compression = "",
                                      int level = 0);

// Opens image and converts it to out.
[[nodiscard]] CConvertResult Convert(const std::string& image, const CConvertOptions& options,
                                     const std::string& out, CProgressJob* progress = nullptr,
                                     platform::OutputFile::EExisting existing =
                                         platform::OutputFile::EExisting::Refuse);

// The names in a directory, sorted.
[[nodiscard]] std::vector<std::string> DirectoryNames(const std::string& dir);

}  // namespace convertfix
