#pragma once
// The Block Details report: for the block of one list row, the path of the
// image, a header line from the row's column texts and the length of the
// block as the block list holds it, then every chunk of the block with its
// header decoded (bytes or characters, lengths, flags) and its place in the
// image. Lines end with "\r\n".

#include <cstdint>
#include <string>

#include "utility/Locale.h"
#include "utility/TerminalText.h"

class COrdavisDoc;
class CBlockListing;
class CChunkHdr;

// The length of the block list's private copy of a row's block: the block's
// bytes when they can be read, else the stored (still compressed) bytes when
// there are any, else 0. A block that cannot be read marks the document
// damaged, as loading the current block does; a tapemark (nothing to load)
// gives 0 and leaves the document as it is.
[[nodiscard]] std::uint32_t LoadedBlockLength(COrdavisDoc& doc, std::int32_t chunk);

// The report for list row `row` (its chunk and column texts come from the
// listing) with the block list's copy of the block being blockLength bytes
// long. Lengths use locale; the file offsets use offsetLocale; the image's
// name is set in for target. An empty text for a row out of range.
[[nodiscard]] std::string BlockDetailsText(COrdavisDoc& doc, const CBlockListing& listing, std::int32_t row,
                                           std::uint32_t blockLength, const CLocale& locale = ProgramLocale(),
                                           const CLocale& offsetLocale = ProgramLocale(),
                                           EReportTarget target = EReportTarget::Window);

// The flags of one header in words ("BeginningOfBlock EndOfBlock ZLIB "), or
// "(none)".
[[nodiscard]] std::string ChunkFlagsText(const CChunkHdr& hdr);
