#include "tape/write/TapeFormat.h"

#include <stdexcept>

#include "tape/format/AWS.h"

namespace tapewrite {

Compression DefaultCompression(Format format)
{
    switch (format) {
    case Format::HetZlib: return Compression::HetZlib;
    case Format::HetBzip2: return Compression::HetBzip2;
    case Format::BtZlib: return Compression::BtZlib;
    case Format::BtHw: return Compression::BtHw;
    case Format::Aws:
    case Format::Fkt: break;
    }
    return Compression::None;
}

Compression ResolveCompression(Format format, Compression requested)
{
    const Compression resolved = requested == Compression::Default ? DefaultCompression(format) : requested;
    if (IsFakeTape(format) && resolved != Compression::None)
        throw std::invalid_argument("FakeTape images cannot hold compressed blocks");
    return resolved;
}

std::uint8_t CompressionFlags1(Compression compression)
{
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
    return compression == Compression::HetZlib || compression == Compression::HetBzip2 ||
           compression == Compression::BtZlib;
}

namespace {

struct FormatEntry {
    Format format;
    std::string_view name;
    std::string_view extension;
};

constexpr FormatEntry kFormats[] = {
    {Format::Aws, "aws", ".aws"},         {Format::HetZlib, "het-zlib", ".het"}, {Format::HetBzip2, "het-bzip2", ".het"},
    {Format::BtZlib, "bt-zlib", ".aws"},  {Format::BtHw, "bt-hw", ".aws"},       {Format::Fkt, "fkt", ".fkt"},
};

}  // namespace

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

std::string_view FormatExtension(Format format)
{
    for (const auto& entry : kFormats)
        if (entry.format == format)
            return entry.extension;
    return "";
}

}  // namespace tapewrite
