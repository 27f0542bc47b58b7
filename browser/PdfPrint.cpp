/*
 * Builds a PDF of one block as Print Block lays it out on paper. The layout comes from the data
 * view's settings, the font and margins from the printer settings, both read from the same
 * QSettings store. The actual painting is done by CBlockPagePainter.
 */
#include "browser/PdfPrint.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QSettings>

#include "browser/BlockPagePainter.h"
#include "browser/DataViewSettings.h"
#include "browser/HeadlessCommands.h"
#include "browser/PrinterSettings.h"

void ApplyDisplayFormat(const CDataViewSettings& view, CBlockPrintJob& job)
{
    job.format.line.viewHex = view.m_bViewHex != 0;
    job.format.line.bytesPerGroup = view.m_nBytesPerGroup;
    // In text mode each line holds one text record, so its length becomes the bytes per line.
    job.format.line.bytesPerLine = view.m_bViewHex ? view.m_nBytesPerLine : view.m_nTextRecLen;
    job.format.ebcdic = view.m_bEBCDICMode != 0;
    // Dynamic line width applies only in hex view.
    job.dynamicBytesPerLine = view.m_bViewHex && view.m_bDynamicBPR;
}

void ApplyStoredDisplayFormat(const QSettings& store, CBlockPrintJob& job)
{
    CDataViewSettings view;
    view.Load(store);
    ApplyDisplayFormat(view, job);
}

int PrintBlockToPdf(const CBlockPrintJob& job, const QSettings& store, const std::string& pdf, std::string& error)
{
    CPrinterSettings settings;
    settings.Load(store);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QFile::decodeName(pdf.c_str()));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setFullPage(false);
    // The printer's own margins are zero; the painter is handed the stored margins instead.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Landscape paper: the stored margins apply as they are.
    const CBlockPagePainter painter(job, printer, PrinterFont(settings.m_strFontName, settings.m_nFontSize),
                                    settings.m_margins);
    if (!painter.Print(printer)) {
        error = "cannot write the PDF file " + pdf;
        // A failed paint is reported as the file being unwritable, with the PDF path in error.
        return kExitCannotPrint;
    }
    return kExitOk;
}
