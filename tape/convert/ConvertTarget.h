#pragma once
// The formats an image can be converted to, one row each: the name the user
// gives, the writer's format, the compressions it offers and what blocks it
// can hold. Everything the converter and the command line need to know about
// a target comes from its row; a new target is a new row.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tape/write/TapeFormat.h"

// How a target may store its blocks: the name --compress takes, the writer's
// compression kind, and the levels --level takes (none when low is 0).
struct CConvertCompression {
    std::string_view name;  // "zlib"
    tapewrite::Compression compression = tapewrite::Compression::None;
    tapewrite::Format format = tapewrite::Format::Aws;  // the writer's format for blocks stored this way
    int lowLevel = 0;
    int highLevel = 0;
    int defaultLevel = 0;  // the library's own default
};

struct CConvertTarget {
    std::string_view name;  // "het", as --to takes it
    std::string_view description;
    // The first is the default; one entry for a target that never compresses.
    std::span<const CConvertCompression> compressions;
    // Blocks are split into chunks of a size --chunk may choose; false when
    // every block is one chunk (or the format has none).
    bool chunked = true;
    // The largest block the format can hold.
    std::size_t maxBlock = SIZE_MAX;
};

[[nodiscard]] std::span<const CConvertTarget> ConvertTargets();
[[nodiscard]] const CConvertTarget* FindConvertTarget(std::string_view name);
[[nodiscard]] const CConvertCompression* FindConvertCompression(const CConvertTarget& target, std::string_view name);

// "aws, het, faketape or simh"; the compressions of the targets that have a choice,
// "zlib, bzip2 or none".
[[nodiscard]] std::string ConvertTargetNames();
[[nodiscard]] std::string ConvertCompressionNames(const CConvertTarget& target);
