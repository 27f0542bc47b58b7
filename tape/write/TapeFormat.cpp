/*
 * Maps each Format to its name, file extension and default compression through one table, and maps
 * a Compression to the header flag bits that mark it. ResolveCompression replaces Default with the
 * table entry and then checks the result against FormatDescriptor, so a block the format cannot
 * hold throws instead of being written. A compile-time check keeps every table default within what
 * its descriptor allows.
 */
#include "tape/write/TapeFormat.h"

#include <stdexcept>
#include <string>

#include "tape/format/AWS.h"

namespace tapewrite {

Compression ResolveCompression(Format format, Compression requested)
{
    // The check runs on the resolved value, so Default on a format that holds no compressed blocks
    // passes only because its table entry is None.
    const Compression resolved = requested == Compression::Default ? DefaultCompression(format) : requested;
    if (!FormatDescriptor(format).compressedBlocks && resolved != Compression::None)
        throw std::invalid_argument(std::string(FormatDescriptor(format).shortName) +
                                    " images cannot hold compressed blocks");
    return resolved;
}

std::uint8_t CompressionFlags1(Compression compression)
{
    // HET kinds set a flags1 bit and Bus-Tech kinds a flags2 bit. All other kinds give 0 in both,
    // so PutBlock can OR in both results for any block.
    switch (compression) {
    case Compression::HetZlib: return FLAGS1_ZLIB;
    case Compression::HetBzip2: return FLAGS1_BZIP2;
    default: return 0;
    }
}

std::uint8_t CompressionFlags2(Compression compression)
{
    switch (compression) {
    case Compression::BtZlib: return FLAGS2_BT_ZLIB;
    case Compression::BtHw: return FLAGS2_BT_HW;
    default: return 0;
    }
}

bool IsSoftwareCompressed(Compression compression)
{
    // BtHw is left out: its bytes are stored as given, and TapeWriter writes it without the
    // compressor.
    return compression == Compression::HetZlib || compression == Compression::HetBzip2 ||
           compression == Compression::BtZlib;
}

namespace {

struct FormatEntry {
    Format format;
    std::string_view name;
    std::string_view extension;
    Compression compression;  // what its blocks get by default
};

// Every lookup scans this table in order; several formats share the .aws extension.
constexpr FormatEntry kFormats[] = {
    {Format::Aws, "aws", ".aws", Compression::None},
    {Format::HetZlib, "het-zlib", ".het", Compression::HetZlib},
    {Format::HetBzip2, "het-bzip2", ".het", Compression::HetBzip2},
    {Format::BtZlib, "bt-zlib", ".aws", Compression::BtZlib},
    {Format::BtHw, "bt-hw", ".aws", Compression::BtHw},
    {Format::Fkt, "fkt", ".fkt", Compression::None},
    {Format::Simh, "simh", ".tap", Compression::None},
};

// A default compression the format's descriptor allows.
constexpr bool DefaultsFit()
{
    // Runs at compile time through the static_assert below.
    for (const FormatEntry& entry : kFormats)
        if (entry.compression != Compression::None && !FormatDescriptor(entry.format).compressedBlocks)
            return false;
    return true;
}
static_assert(DefaultsFit(), "a format's default compression is one its descriptor allows");

}  // namespace

// The match is exact and case-sensitive; an unknown name gives nullopt.
std::optional<Format> ParseFormat(std::string_view name)
{
    for (const auto& entry : kFormats)
        if (entry.name == name)
            return entry.format;
    return std::nullopt;
}

std::string_view FormatName(Format format)
{
    for (const auto& entry : kFormats)
        if (entry.format == format)
            return entry.name;
    return "?";
}

Compression DefaultCompression(Format format)
{
    for (const auto& entry : kFormats)
        if (entry.format == format)
            return entry.compression;
    return Compression::None;
}

std::string_view FormatExtension(Format format)
{
    for (const auto& entry : kFormats)
        if (entry.format == format)
            return entry.extension;
    return "";
}

}  // namespace tapewrite
