#pragma once
// The vocabulary of the tape writer: which image format to write and how a
// block is stored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tape/format/TapeFormats.h"

namespace tapewrite {

// Image formats the writer can make. Each is one tape format of
// tape/format/TapeFormats.h (FormatDescriptor), which says how large its
// headers are and what its blocks can hold: the first five are AWSTAPE images
// that differ in the compression their blocks use by default; FakeTape has
// 12-character headers and stores every block whole and uncompressed; SIMH
// stores every block as one record between two 4-byte lengths.
enum class Format { Aws, HetZlib, HetBzip2, BtZlib, BtHw, Fkt, Simh };

// How one block is stored. Default picks the format's own: none for Aws and
// Fkt, HET zlib for HetZlib, and so on. Any AWSTAPE-family format accepts any
// AWSTAPE-family compression per block, because real images mix them.
enum class Compression { Default, None, HetZlib, HetBzip2, BtZlib, BtHw };

inline constexpr std::size_t kMaxChunkData = 65535;

// The tape format an image written as `format` is.
[[nodiscard]] constexpr const CTapeFormat& FormatDescriptor(Format format)
{
    return format == Format::Fkt ? kFakeTapeFormat : format == Format::Simh ? kSimhTapeFormat : kAwsTapeFormat;
}
[[nodiscard]] constexpr EHeaderClass HeaderClass(Format format) { return FormatDescriptor(format).headerClass; }
// The old two-way question, for the tests that still ask it.
[[nodiscard]] constexpr bool IsFakeTape(Format format) { return HeaderClass(format) == EHeaderClass::FakeTape; }
[[nodiscard]] constexpr std::size_t HeaderSize(Format format) { return FormatDescriptor(format).hdrSize; }

// Compression::Default resolved for a format.
[[nodiscard]] Compression DefaultCompression(Format format);
// The compression a block really gets; throws std::invalid_argument when the
// format cannot hold it (anything but None where the descriptor says the
// format holds no compressed blocks).
[[nodiscard]] Compression ResolveCompression(Format format, Compression requested);

// Header flag bits every chunk of a block stored this way carries.
[[nodiscard]] std::uint8_t CompressionFlags1(Compression compression);
[[nodiscard]] std::uint8_t CompressionFlags2(Compression compression);
// True for the two kinds whose stored bytes are a zlib or bzip2 stream.
[[nodiscard]] bool IsSoftwareCompressed(Compression compression);

// Format names: aws, het-zlib, het-bzip2, bt-zlib, bt-hw, fkt, simh.
[[nodiscard]] std::optional<Format> ParseFormat(std::string_view name);
[[nodiscard]] std::string_view FormatName(Format format);
// File extension images of the format usually carry: .aws, .het, .fkt or .tap.
[[nodiscard]] std::string_view FormatExtension(Format format);

}  // namespace tapewrite
