/*
 * Builds the JSON reports by appending to one std::string. Each member helper writes a value
 * followed by a comma, and Close turns the last comma into the closing bracket, so objects are
 * written member by member without knowing which member comes last. Header opens every report with
 * its type, schema version and image path. The listing and the tape summary hand their text on in
 * pieces of at least kPiece bytes, so memory use stays bounded on large tapes; Find and Block
 * Details return whole strings.
 */
#include "tape/report/JsonReports.h"

#include <vector>

#include "tape/doc/OrdavisDoc.h"
#include "tape/format/ChunkInfo.h"
#include "tape/report/BlockListing.h"
#include "tape/report/TapeSummary.h"
#include "utility/JsonText.h"

namespace {

// Size in bytes (1 MiB) at which the streaming writers hand their text on and start a new piece.
constexpr std::size_t kPiece = 1 << 20;

void Key(std::string& out, const char* key)
{
    out += '"';
    out += key;
    out += "\":";
}

void Number(std::string& out, const char* key, std::int64_t value)
{
    Key(out, key);
    out += std::to_string(value);
    out += ',';
}

void Text(std::string& out, const char* key, const std::string& value, ETextBytes bytes)
{
    Key(out, key);
    AppendJsonString(out, value, bytes);
    out += ',';
}

// A label as a string, or null when there is none.
void Label(std::string& out, const char* key, const std::string& label)
{
    // An empty label is written as JSON null, not as an empty string.
    if (label.empty()) {
        Key(out, key);
        out += "null,";
    } else {
        Text(out, key, label, ETextBytes::Ansi);
    }
}

// Ends an object whose last member left a comma.
void Close(std::string& out, char bracket = '}')
{
    // On a non-empty object or array the trailing comma becomes the bracket; right after an
    // opening '[' there is no comma, so the bracket is appended and gives "[]".
    if (!out.empty() && out.back() == ',')
        out.back() = bracket;
    else
        out += bracket;
}

// The object's opening: its type, the schema's version and the image.
std::string Header(const char* type, const COrdavisDoc& doc)
{
    std::string out = "{";
    Text(out, "type", type, ETextBytes::Ansi);
    Number(out, "version", kJsonSchemaVersion);
    Text(out, "image", doc.GetPathName(), ETextBytes::Local);
    return out;
}

std::string FormatName(const COrdavisDoc& doc)
{
    const CTapeFormat& format = doc.GetTapeFormat();
    // Uncompressed formats use their short name. For compressed ones, a compression name starting
    // with "Bus-Tech" (rfind at 0 is a prefix test) gives "Bus-Tech", any other non-empty name
    // gives "HET", and an empty name falls back to the short name.
    if (!format.compressedBlocks)
        return format.shortName;
    const std::string compression = TapeCompressionName(doc);
    if (compression.rfind("Bus-Tech", 0) == 0)
        return "Bus-Tech";
    return compression.empty() ? format.shortName : "HET";
}

void RowObject(std::string& out, const CBlockListing& listing, std::int32_t row)
{
    out += '{';
    const bool mark = listing.IsTapeMarkRow(row);
    Text(out, "type", mark ? "tapemark" : "block", ETextBytes::Ansi);
    Number(out, "row", row);
    if (!mark) {
        Number(out, "file", listing.FileNumber(row));
        Number(out, "block", listing.BlockNumber(row));
        // "bytes" is null when the block cannot be decoded, which also adds "error":true, or when
        // its size is not measured.
        if (listing.IsErrorRow(row) || !listing.IsMeasured(row)) {
            Key(out, "bytes");
            out += "null,";
            if (listing.IsErrorRow(row))
                out += "\"error\":true,";
        } else {
            Number(out, "bytes", listing.BlockSize(row));
        }
    }
    Close(out);
}

}  // namespace

void WriteListingJson(const COrdavisDoc& doc, const CBlockListing& listing, std::FILE* out)
{
    std::string text = Header("listing", doc);
    Number(text, "rows", listing.RowCount());
    Close(text);
    text += '\n';
    for (std::int32_t row = 0; row < listing.RowCount(); ++row) {
        RowObject(text, listing, row);
        text += '\n';
        // Once the buffer reaches kPiece it is written and cleared; whatever is left is written
        // after the loop.
        if (text.size() >= kPiece) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    }
    std::fwrite(text.data(), 1, text.size(), out);
}

std::string FindJsonHeader(const COrdavisDoc& doc, const std::string& findText)
{
    std::string out = Header("find", doc);
    Text(out, "text", findText, ETextBytes::Local);
    Close(out);
    out += '\n';
    return out;
}

std::string FindJsonMatch(const CBlockListing& listing, std::int32_t row, std::int64_t offset)
{
    std::string out = "{\"type\":\"match\",";
    Number(out, "row", row);
    Number(out, "offset", offset);
    Number(out, "file", listing.FileNumber(row));
    Number(out, "block", listing.BlockNumber(row));
    Close(out);
    out += '\n';
    return out;
}

std::string BlockDetailsJson(COrdavisDoc& doc, const CBlockListing& listing, std::int32_t row, std::uint32_t blockLength)
{
    std::string out = Header("details", doc);
    Number(out, "row", row);
    const bool mark = listing.IsTapeMarkRow(row);
    Text(out, "kind", mark ? "tapemark" : "block", ETextBytes::Ansi);
    if (!mark) {
        Number(out, "file", listing.FileNumber(row));
        Number(out, "block", listing.BlockNumber(row));
        Number(out, "bytes", blockLength);
        if (listing.IsErrorRow(row))
            out += "\"error\":true,";
    }
    Key(out, "chunks");
    out += '[';
    // The walk starts at the row's first chunk. It stops when CopyChunk fails, or after the first
    // chunk whose kind is neither block-begin nor block-middle, so that chunk is the last one
    // listed.
    for (std::int32_t c = listing.RowChunk(row);; ++c) {
        CChunkInfo chunk;
        if (!doc.CopyChunk(c, chunk))
            break;
        const CChunkHdr& hdr = *chunk.m_pHdr;
        out += '{';
        Number(out, "offset", chunk.m_nOffset);
        std::string header;
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Each header byte becomes two uppercase hex digits, high nibble first: 0x3A gives "3A".
        for (std::size_t i = 0; i < hdr.HdrSize(); ++i) {
            header += kHex[hdr.HdrBytes()[i] >> 4];
            header += kHex[hdr.HdrBytes()[i] & 0xF];
        }
        Text(out, "header", header, ETextBytes::Ansi);
        Number(out, "length", hdr.CurLen());
        Number(out, "previous", hdr.PrevLen());
        Key(out, "flags");
        out += '[';
        // A whole-block chunk counts as both begin and end. "bustech-hw" marks a chunk that is
        // compressed but neither HET-compressed nor zlib.
        const std::pair<bool, const char*> flags[] = {
            {hdr.IsBlockBegin() || hdr.IsWholeBlock(), "begin"},
            {hdr.IsBlockEnd() || hdr.IsWholeBlock(), "end"},
            {hdr.IsTapeMark(), "tapemark"},
            {hdr.IsZlib(), "zlib"},
            {hdr.IsBzip2(), "bzip2"},
            {hdr.IsCompressed() && !hdr.IsHetCompressed() && !hdr.IsZlib(), "bustech-hw"},
        };
        for (const auto& [set, name] : flags)
            if (set) {
                AppendJsonString(out, name, ETextBytes::Ansi);
                out += ',';
            }
        // Closes the flags array (or makes "[]" when no flag is set). The chunk object then ends
        // with "}," so that the next chunk can follow.
        Close(out, ']');
        out += ',';
        out += hdr.IsValid() ? "\"valid\":true" : "\"valid\":false";
        out += "},";
        const int kind = chunk.ChunkKind();
        if (kind != ckBlockBegin && kind != ckBlockMiddle)
            break;
    }
    // The last chunk's comma becomes ']'. The explicit "}" closes the top object, because chunks
    // is its last member and so left no comma.
    Close(out, ']');
    out += "}\n";
    return out;
}

void WriteTapeSummaryJson(const COrdavisDoc& doc, const CBlockListing& listing,
                          const std::function<void(const std::string&)>& put)
{
    std::string out = Header("summary", doc);
    Text(out, "format", FormatName(doc), ETextBytes::Ansi);
    const std::string compression = TapeCompressionName(doc);
    if (compression.empty())
        out += "\"compression\":null,";
    else
        Text(out, "compression", compression, ETextBytes::Ansi);
    out += doc.HasErrors() ? "\"damaged\":true," : "\"damaged\":false,";
    Label(out, "volumeLabel", doc.GetVolumeLabel());
    // The serial is up to six characters from index 4 of the volume label; a label of four
    // characters or fewer gives null.
    Label(out, "volumeSerial", doc.GetVolumeLabel().size() > 4 ? doc.GetVolumeLabel().substr(4, 6) : std::string());
    Number(out, "logicalFiles", static_cast<std::int64_t>(listing.LabeledFiles().Size()));
    Key(out, "files");
    out += '[';
    std::int64_t chunks = 0, bytes = 0, stored = 0, total = 0;
    for (std::int32_t i = 0; i < doc.GetFileCount(); ++i) {
        const CFileStats stats = *doc.GetFileStats(i);
        chunks += stats.m_nChunks;
        bytes += stats.m_nBlockBytes;
        stored += stats.m_nDataBytes;
        total += stats.m_nTotalBytes;
        // File objects end in '}', not ',', so the separator is written before every file after
        // the first.
        if (i > 0)
            out += ',';
        out += '{';
        Number(out, "file", i + 1);
        Label(out, "label1", stats.m_strLabel1);
        Label(out, "label2", stats.m_strLabel2);
        Number(out, "chunks", stats.m_nChunks);
        Number(out, "bytes", stats.m_nBlockBytes);
        Number(out, "storedBytes", stats.m_nDataBytes);
        Number(out, "totalBytes", stats.m_nTotalBytes);
        Close(out);
        if (out.size() >= kPiece) {
            put(out);
            out.clear();
        }
    }
    // Closes the files array and opens totals. Close ends totals with '}', and the last "}" ends
    // the summary.
    out += "],\"totals\":{";
    Number(out, "files", doc.GetFileCount());
    Number(out, "chunks", chunks);
    Number(out, "bytes", bytes);
    Number(out, "storedBytes", stored);
    Number(out, "totalBytes", total);
    Close(out);
    out += "}\n";
    put(out);
}
