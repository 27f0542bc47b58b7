#pragma once
// The Tape Summary report: format and compression of the open tape, its
// volume label, one section per physical file with labels and sizes, and the
// volume totals with the overhead of headers and compression. A pure function
// of the document's tables and the listing's labeled-file list. Lines end with
// "\r\n". For a terminal, labels and the image's name are set in as it shows
// them (see EReportTarget).

#include <functional>
#include <string>

#include "utility/Locale.h"
#include "utility/TerminalText.h"

class COrdavisDoc;
class CBlockListing;

[[nodiscard]] std::string TapeSummaryText(const COrdavisDoc& doc, const CBlockListing& listing,
                                          const CLocale& locale = ProgramLocale(),
                                          EReportTarget target = EReportTarget::Window);

// The same report given piece by piece, each a run of whole lines, so that
// a tape of millions of files needs no room for all of its text at once.
using CSummaryPieceSink = std::function<void(const std::string&)>;
void WriteTapeSummary(const COrdavisDoc& doc, const CBlockListing& listing, const CLocale& locale,
                      EReportTarget target, const CSummaryPieceSink& put);

// How the tape's blocks are compressed: "" (none), "ZLIB", "BZIP2",
// "Bus-Tech HW", "Bus-Tech ZLIB" or "mixed".
[[nodiscard]] std::string TapeCompressionName(const COrdavisDoc& doc);

// The report window's title: " File "NAME.EXT" Summary" or
// " Volume "SERIAL" Summary", with "             ** DAMAGED! **" after it for
// a damaged tape.
[[nodiscard]] std::string TapeSummaryTitle(const COrdavisDoc& doc);
