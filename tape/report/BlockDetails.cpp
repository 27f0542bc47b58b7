/*
 * Builds the text of a block's details. BlockDetailsText gathers the chunks of a listing row's
 * block, heads the report with the row's columns, then adds each chunk's file offset and a header
 * section. HeaderSection picks one of three layouts by header class, and ChunkFlagsText names the
 * header's flags. LoadedBlockLength gives a row's block length, flagging the document with errors
 * and using the stored length when the block cannot be measured.
 */
#include "tape/report/BlockDetails.h"

#include <vector>

#include "tape/doc/OrdavisDoc.h"
#include "tape/format/ChunkInfo.h"
#include "tape/format/SIMH.h"
#include "tape/report/BlockListing.h"
#include "utility/StringPrintf.h"

namespace {

std::string HeaderSection(const CChunkHdr& hdr, const CLocale& locale)
{
    const std::uint8_t* b = hdr.HdrBytes();
    const std::string curLen = locale.FormatNumber(static_cast<std::int32_t>(hdr.CurLen()));
    const std::string prevLen = locale.FormatNumber(static_cast<std::int32_t>(hdr.PrevLen()));
    if (hdr.Format().headerClass == EHeaderClass::Simh) {
        // The index entry of a SIMH record: its length words are in the
        // file, its size is the block's.
        const bool bad = (hdr.Flags1() & simh::kBad) != 0;
        // In this layout the class line reports only whether the error flag is set.
        return StringPrintf(" -- SIMH Record --\r\n\r\n  Entry:    %s bytes\r\n  Class:    %s\r\n  Flags:    %s",
                            curLen.c_str(), bad ? "8 (error flag set)" : "0 (good data)",
                            ChunkFlagsText(hdr).c_str());
    }
    if (hdr.Format().headerClass == EHeaderClass::FakeTape) {
        // The twelve header bytes are shown as three 4-character strings (previous, current and
        // check) beside the header's lengths and whether the header is valid.
        const std::string prev(reinterpret_cast<const char*>(b), 4);
        const std::string curr(reinterpret_cast<const char*>(b + 4), 4);
        const std::string check(reinterpret_cast<const char*>(b + 8), 4);
        return StringPrintf(
            " --- Flex FakeTape IBG Fields ---\r\n\r\n  Prev:   \"%s\"  %s bytes\r\n  Curr:   \"%s\"  %s bytes\r\n"
            "  XOR:    \"%s\"    (%s)",
            prev.c_str(), prevLen.c_str(), curr.c_str(), curLen.c_str(), check.c_str(),
            hdr.IsValid() ? "ok" : "ERROR");
    }
    // Any other header class prints its first six bytes as three pairs of hex bytes.
    return StringPrintf(" -- AWS Control Bytes --\r\n\r\n    %2.2X%2.2X  %2.2X%2.2X  %2.2X%2.2X\r\n\r\n"
                        "  Current:  %s bytes\r\n  Previous: %s bytes\r\n  Flags:    %s",
                        b[0], b[1], b[2], b[3], b[4], b[5], curLen.c_str(), prevLen.c_str(),
                        ChunkFlagsText(hdr).c_str());
}

}  // namespace

std::string ChunkFlagsText(const CChunkHdr& hdr)
{
    std::string flags;
    if (hdr.IsBlockBegin())
        flags += "BeginningOfBlock ";
    if (hdr.IsBlockEnd())
        flags += "EndOfBlock ";
    // A whole block is listed under both the beginning and the end name.
    if (hdr.IsWholeBlock())
        flags += "BeginningOfBlock ";
    if (hdr.IsWholeBlock())
        flags += "EndOfBlock ";
    if (hdr.IsTapeMark())
        flags += "TapeMark ";
    if (hdr.IsZlib())
        flags += "ZLIB ";
    if (hdr.IsBzip2())
        flags += "BZIP2 ";
    // HW is added for any compression flag that is neither HET nor zlib.
    if (hdr.IsCompressed() && !hdr.IsHetCompressed() && !hdr.IsZlib())
        flags += "HW ";
    if (hdr.IsCompressed() && !hdr.IsHetCompressed())
        flags += "(Bus-Tech) ";
    if (!hdr.IsValid())
        flags += "Invalid";
    // Each name keeps its trailing blank; with no flag set the text is (none).
    return flags.empty() ? std::string("(none)") : flags;
}

std::uint32_t LoadedBlockLength(COrdavisDoc& doc, std::int32_t chunk)
{
    // A tapemark row has no block to load; failing to read one is no damage.
    const int kind = doc.GetChunk(chunk)->ChunkKind();
    // Only whole blocks and block beginnings are measured; every other kind gives 0.
    if (kind != ckWholeBlock && kind != ckBlockBegin)
        return 0;
    // The length alone: a block measured a moment ago is not inflated again.
    const COrdavisDoc::CBlockSize size = doc.GetBlockSize(chunk);
    if (size.ok)
        return size.size;
    doc.SetErrors();
    return size.storedLen;
}

std::string BlockDetailsText(COrdavisDoc& doc, const CBlockListing& listing, std::int32_t row,
                             std::uint32_t blockLength, const CLocale& locale, const CLocale& offsetLocale,
                             EReportTarget target)
{
    // A row outside the listing gives an empty report.
    if (row < 0 || row >= listing.RowCount())
        return {};

    // The first chunk and every one after it up to the first that does not
    // continue the block (normally its end), or up to the end of the index.
    std::vector<CChunkInfo> chunks;
    for (std::int32_t c = listing.RowChunk(row);; ++c) {
        CChunkInfo copy;
        if (!doc.CopyChunk(c, copy))
            break;
        const int kind = copy.ChunkKind();
        chunks.push_back(std::move(copy));
        // The chunk that ends the loop is kept, so a split block lists its final chunk and a
        // single-chunk row lists only itself.
        if (kind != ckBlockBegin && kind != ckBlockMiddle)
            break;
    }

    std::string heading;
    std::string body;
    for (const CChunkInfo& chunk : chunks) {
        const CChunkHdr& hdr = *chunk.m_pHdr;
        // The heading comes from the first chunk only: a tapemark line, or the row's file, block
        // and byte columns with blockLength in hex.
        if (heading.empty()) {
            heading = hdr.IsTapeMark()
                          ? std::string("    *** TAPEMARK ***")
                          : StringPrintf("%s   %s    Len: %s   (%X hex)",
                                         listing.ColumnText(row, CBlockListing::colFile, locale).c_str(),
                                         listing.ColumnText(row, CBlockListing::colBlock, locale).c_str(),
                                         listing.ColumnText(row, CBlockListing::colBytes, locale).c_str(),
                                         static_cast<unsigned>(blockLength));
        }
        const auto offset = static_cast<std::uint64_t>(chunk.m_nOffset);
        // The offset appears in decimal and as two 8-digit hex halves: 0x100000010 gives
        // 00000001:00000010.
        body += StringPrintf("\r\n\r\nDisplacement: %s dec, %.8X:%.8X hex\r\n\r\n%s\r\n",
                             offsetLocale.FormatNumber(chunk.m_nOffset).c_str(), static_cast<unsigned>(offset >> 32),
                             static_cast<unsigned>(offset & 0xFFFFFFFFu), HeaderSection(hdr, locale).c_str());
    }
    // Lines end in CR LF throughout, and the report opens with the document's path as
    // ReportNameText renders it for the target.
    return StringPrintf("%s\r\n\r\n%s\r\n%s\r\n", ReportNameText(doc.GetPathName(), target).c_str(), heading.c_str(),
                        body.c_str());
}
