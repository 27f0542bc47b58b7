#pragma once
// Printing a block to a PDF file as Print Block prints it on paper: the
// stored printer font and margins, the stored display format of the data
// view, landscape paper (the browser puts its printer into landscape when it
// starts). Needs a QGuiApplication.

#include <cstdint>
#include <string>

#include "browser/print/BlockPdfWriter.h"
#include "tape/report/BlockPrintText.h"

class CBlockPagePainter;
class QPrinter;
class QSettings;
struct CDataViewSettings;

// Takes the data view's layout (hex area, bytes per line and group, dynamic
// width, ASCII or EBCDIC) into job.
void ApplyDisplayFormat(const CDataViewSettings& view, CBlockPrintJob& job);

// Takes the display format (hex area, bytes per line and group, dynamic
// width, ASCII or EBCDIC) from store into job.
void ApplyStoredDisplayFormat(const QSettings& store, CBlockPrintJob& job);

// Whether printer prints to a PDF file rather than to a printer.
[[nodiscard]] bool PrintsToPdfFile(const QPrinter& printer);

// Writes pages from..to of pages, laid out for printer, to its PDF output
// file, through our own PDF writer or, for text it cannot carry, through
// Qt's; the file is replaced only when it is whole. False with the reason in
// error.
[[nodiscard]] bool PrintPagesToPdf(const CBlockPagePainter& pages, QPrinter& printer, std::int64_t from,
                                   std::int64_t to, std::string& error);
// Prints pages from..to of pages to printer's printer through the print
// system: written by our own PDF writer into a private temporary file, which
// is handed over as one job titled title. Unsupported (nothing printed) when
// our writer cannot carry the text or the print system's library is missing;
// the caller then prints through Qt.
[[nodiscard]] EBlockPdfResult PrintPagesToPrintSystem(const CBlockPagePainter& pages, const QPrinter& printer,
                                                      std::int64_t from, std::int64_t to, const std::string& title,
                                                      std::string& error);
// The same through Qt's PDF printer alone.
[[nodiscard]] bool PrintPagesToPdfWithQt(const CBlockPagePainter& pages, QPrinter& printer, std::int64_t from,
                                         std::int64_t to, std::string& error);

// Prints job to the PDF file pdf with the settings in store; gives 0, or the
// headless exit status for an unwritable file with the reason in error.
[[nodiscard]] int PrintBlockToPdf(const CBlockPrintJob& job, const QSettings& store, const std::string& pdf,
                                  std::string& error);
