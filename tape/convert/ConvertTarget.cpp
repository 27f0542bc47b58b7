#include "tape/convert/ConvertTarget.h"

#include <vector>

#include "tape/format/SIMH.h"

namespace {

using tapewrite::Compression;
using tapewrite::Format;

// zlib's levels run 1..9 (its default is 6); bzip2's are its block size in
// units of 100k, 9 by default as in the bzip2 program.
constexpr CConvertCompression kStoredOnly[] = {{"none", Compression::None, Format::Aws}};
constexpr CConvertCompression kHet[] = {
    {"zlib", Compression::HetZlib, Format::HetZlib, 1, 9, 6},
    {"bzip2", Compression::HetBzip2, Format::HetBzip2, 1, 9, 9},
    {"none", Compression::None, Format::HetZlib},
};
constexpr CConvertCompression kFakeTape[] = {{"none", Compression::None, Format::Fkt}};
constexpr CConvertCompression kSimh[] = {{"none", Compression::None, Format::Simh}};

constexpr CConvertTarget kTargets[] = {
    {"aws", "AWSTAPE, blocks stored as they are", kStoredOnly},
    {"het", "HET, blocks compressed (zlib or bzip2) or stored", kHet},
    // Every FakeTape block is one chunk, so a block holds at most what one chunk does.
    {"faketape", "FakeTape, blocks stored as they are", kFakeTape, false, tapewrite::kMaxChunkData},
    // A SIMH record is one block whole, however long, up to its 28-bit length.
    {"simh", "SIMH, each block one record between its two lengths", kSimh, false, simh::kMaxRecord},
};

std::string JoinChoices(std::span<const std::string_view> names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += names[i];
        text += i + 2 < names.size() ? ", " : i + 1 < names.size() ? " or " : "";
    }
    return text;
}

}  // namespace

std::span<const CConvertTarget> ConvertTargets() { return kTargets; }

const CConvertTarget* FindConvertTarget(std::string_view name)
{
    for (const CConvertTarget& target : kTargets)
        if (target.name == name)
            return &target;
    return nullptr;
}

const CConvertCompression* FindConvertCompression(const CConvertTarget& target, std::string_view name)
{
    for (const CConvertCompression& compression : target.compressions)
        if (compression.name == name)
            return &compression;
    return nullptr;
}

std::string ConvertTargetNames()
{
    std::vector<std::string_view> names;
    for (const CConvertTarget& target : kTargets)
        names.push_back(target.name);
    return JoinChoices(names);
}

std::string ConvertCompressionNames(const CConvertTarget& target)
{
    std::vector<std::string_view> names;
    for (const CConvertCompression& compression : target.compressions)
        names.push_back(compression.name);
    return JoinChoices(names);
}
