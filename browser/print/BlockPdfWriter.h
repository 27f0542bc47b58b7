#pragma once
// The pages of a printed block written as a PDF file directly: the same
// items in the same places as the painter draws them, each data line one
// string of the printer font, the font a Type 3 font of its own outlines.
// Qt's PDF printer positions every glyph on its own, which makes a block of
// thousands of pages take seconds.

#include <cstdint>
#include <string>

#include "utility/PdfWriter.h"

class CBlockPagePainter;
class QPrinter;

enum class EBlockPdfResult {
    Written,
    Unsupported,  // some text has characters the font cannot carry here; nothing written
    Failed,       // the file could not be written; the reason in error, nothing left behind
};

// "cannot write the PDF file TARGET: " and the text of the last error.
[[nodiscard]] std::string CannotWritePdfText(const std::string& target);

// Writes pages from..to (clamped to the block's pages) of pages, laid out
// for printer (its paper and resolution), to the file target, replacing it
// only when the whole file is written; page streams deflated at deflateLevel.
[[nodiscard]] EBlockPdfResult WriteBlockPdf(const CBlockPagePainter& pages, const QPrinter& printer,
                                            const std::string& target, std::int64_t from, std::int64_t to,
                                            std::string& error, int deflateLevel = kPdfDeflateLevel);
