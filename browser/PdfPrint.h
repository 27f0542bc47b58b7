#pragma once
// Printing a block to a PDF file as Print Block prints it on paper: the
// stored printer font and margins, the stored display format of the data
// view, landscape paper (the browser puts its printer into landscape when it
// starts). Needs a QGuiApplication.

#include <string>

#include "tape/BlockPrintText.h"

class QSettings;
struct CDataViewSettings;

// Takes the data view's layout (hex area, bytes per line and group, dynamic
// width, ASCII or EBCDIC) into job.
void ApplyDisplayFormat(const CDataViewSettings& view, CBlockPrintJob& job);

// Takes the display format (hex area, bytes per line and group, dynamic
// width, ASCII or EBCDIC) from store into job.
void ApplyStoredDisplayFormat(const QSettings& store, CBlockPrintJob& job);

// Prints job to the PDF file pdf with the settings in store; gives 0, or the
// headless exit status for an unwritable file with the reason in error.
[[nodiscard]] int PrintBlockToPdf(const CBlockPrintJob& job, const QSettings& store, const std::string& pdf,
                                  std::string& error);
