/*
 * Formats a block's bytes as text for printing or copying. CLineFormatter turns up to one line's
 * worth of bytes into hex groups and printable characters, and DataLine puts a hexadecimal offset
 * in front. PrintInfoLine joins the listing's column texts for a row with BlockFormatText's
 * compression or format text and the block length in hex. BlockDumpText writes that info line with
 * the ASCII/EBCDIC label, then one data line per bytesPerLine bytes, with each line's characters
 * turned from Latin-1 into UTF-8. EllipsizePath shortens a path until the caller's fit test
 * accepts it.
 */
#include "tape/report/BlockPrintText.h"

#include <algorithm>

#include "tape/doc/OrdavisDoc.h"
#include "tape/format/ChunkInfo.h"
#include "tape/report/BlockListing.h"
#include "utility/HexLine.h"
#include "utility/StringPrintf.h"

CLineFormatter::CLineFormatter(const CDumpFormat& format) : m_format(format)
{
    // At least one byte per line and per group, so a zero or negative setting still gives lines;
    // the formatter works on its own copy of the format.
    m_format.line.bytesPerLine = std::max(1, m_format.line.bytesPerLine);
    m_format.line.bytesPerGroup = std::max(1, m_format.line.bytesPerGroup);
}

const std::string& CLineFormatter::Line(const std::uint8_t* bytes, std::size_t count)
{
    const CLineFormat& f = m_format.line;
    // Bytes past one line are ignored, and the line is first filled with spaces to its full
    // length, so a short last line keeps its columns blank.
    count = std::min<std::size_t>(count, static_cast<std::size_t>(f.bytesPerLine));
    m_line.assign(static_cast<std::size_t>(f.LineLength()), ' ');
    char* text = m_line.data();
    if (f.viewHex) {
        MakeHex(text, bytes, count, static_cast<std::size_t>(f.bytesPerGroup));
        // The characters start three columns after the hex part.
        text += f.HexWidth() + 3;
    }
    MakePrt(text, bytes, count, m_format.ebcdic, m_format.ebcdicCodePage);
    return m_line;
}

const std::string& CLineFormatter::DataLine(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count)
{
    // "%06llX   " written by hand: this runs for every line of a block, and
    // a 2 MiB block has 131,072 of them.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    int digits = 6;
    // Six digits at least, more as the offset needs them, up to 16: offset 0x1000000 stops at 7
    // digits and gives "1000000".
    while (digits < 16 && (offset >> (4 * digits)) != 0)
        ++digits;
    m_data.resize(static_cast<std::size_t>(digits));
    // Most significant digit first.
    for (int i = 0; i < digits; ++i)
        m_data[static_cast<std::size_t>(i)] = kDigits[(offset >> (4 * (digits - 1 - i))) & 0xF];
    m_data.append(3, ' ');
    m_data += Line(bytes, count);
    return m_data;
}

std::string BlockFormatText(COrdavisDoc& doc, std::int32_t chunk)
{
    const CTapeFormat& format = doc.GetTapeFormat();
    // Tape formats without compressed blocks name the format instead of a method.
    if (!format.compressedBlocks)
        return std::string("Fmt: ") + format.shortName;
    const CChunkInfo* info = doc.GetChunk(chunk);
    const CChunkHdr* hdr = info != nullptr ? info->m_pHdr.get() : nullptr;
    std::string text = "Comp: ";
    // A chunk without info or header counts as uncompressed.
    if (hdr == nullptr || !hdr->IsCompressed())
        return text + "none";
    if (hdr->IsZlib())
        text += "ZLIB";
    else if (hdr->IsBzip2())
        text += "BZIP2";
    else
        text += "HW";
    // A compressed header that is not HET-compressed gets " (Bus-Tech)" after its method.
    if (!hdr->IsHetCompressed())
        text += " (Bus-Tech)";
    return text;
}

std::string PrintInfoLine(COrdavisDoc& doc, const CBlockListing& listing, std::int32_t row,
                          std::uint64_t blockLength, const CLocale& locale)
{
    const std::string file = listing.ColumnText(row, CBlockListing::colFile, locale);
    const std::string block = listing.ColumnText(row, CBlockListing::colBlock, locale);
    const std::string bytes = listing.ColumnText(row, CBlockListing::colBytes, locale);
    const std::string format = BlockFormatText(doc, listing.RowChunk(row));
    // Len shows the listing's size text while the hex shows blockLength, so the two can differ; an
    // unmeasured row gives an empty size text.
    return StringPrintf("%s   %s    %s    Len: %s   (%llX hex)", file.c_str(), block.c_str(), format.c_str(),
                        bytes.c_str(), static_cast<unsigned long long>(blockLength));
}

std::string PageHeaderText(std::int64_t page, std::int64_t pages)
{
    return StringPrintf("   Page %lld of %lld", static_cast<long long>(page), static_cast<long long>(pages));
}

const char* ModeLabel(bool ebcdic)
{
    return ebcdic ? "-- EBCDIC --" : "-- ASCII --";
}

std::string EllipsizePath(const std::string& path, const std::function<bool(const std::string&)>& fits)
{
    if (fits(path))
        return path;
    static const std::string kEllipsis = "...";
    // The name keeps its leading slash, so "/a/bc/file" shrinks to "/a/b.../file", then
    // "/a/.../file", and so on down to ".../file".
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash);
    std::string head = slash == std::string::npos ? std::string() : path.substr(0, slash);
    // Take the directory out from its end, a character at a time.
    while (!head.empty()) {
        head.pop_back();
        const std::string candidate = head + kEllipsis + name;
        if (fits(candidate))
            return candidate;
    }
    // Not even the name fits: keep its beginning.
    std::string tail = name;
    // When not even the ellipsis alone fits, "..." is still returned.
    while (!tail.empty() && !fits(kEllipsis + tail))
        tail.pop_back();
    return kEllipsis + tail;
}

namespace {

void AppendLatin1AsUtf8(std::string& out, const std::string& latin1)
{
    for (const char c : latin1) {
        const auto u = static_cast<unsigned char>(c);
        // ASCII stays one byte; 0x80 to 0xFF become two, e.g. 0xE9 gives 0xC3 0xA9.
        if (u < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
}

}  // namespace

std::string BlockDumpText(const std::string& infoLine, const std::uint8_t* bytes, std::uint64_t length,
                          const CDumpFormat& format)
{
    CLineFormatter formatter(format);
    const CLineFormat& line = format.line;
    const int n = std::max(1, line.bytesPerLine);
    const std::string label = ModeLabel(format.ebcdic);
    // A page as wide as one data line, measured in characters.
    const int width = kOffsetPrefixLength + line.LineLength();
    // The label's column comes from ModeLabelX for a page one data line wide; the gap after the
    // info line is filled with spaces.
    const int labelAt = ModeLabelX(CPrintRect{0, 0, width, 0}, 1, line, static_cast<int>(infoLine.size()),
                                   static_cast<int>(infoLine.size()), static_cast<int>(label.size()));
    std::string text = infoLine;
    text.append(static_cast<std::size_t>(labelAt) - infoLine.size(), ' ');
    text += label;
    text += "\n";
    // Rounded up: 100 bytes at 16 per line give 7 lines.
    const std::uint64_t lines = (length + static_cast<std::uint64_t>(n) - 1) / static_cast<std::uint64_t>(n);
    // Room for the characters at two bytes each in UTF-8, so that the text
    // never moves while it grows.
    text.reserve(text.size() + lines * static_cast<std::uint64_t>(width + 1 + n));
    for (std::uint64_t offset = 0; offset < length; offset += static_cast<std::uint64_t>(n)) {
        // The last line gets only the bytes that remain.
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(n, length - offset));
        AppendLatin1AsUtf8(text, formatter.DataLine(offset, bytes + offset, count));
        text += '\n';
    }
    return text;
}
