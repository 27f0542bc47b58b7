/*
 * Maps data view settings onto a print job and sends laid-out pages to a PDF file, the print
 * system or standard output. For a PDF file, the block PDF writer is tried first, and Qt's PDF
 * printer is used only when the writer returns Unsupported. Either way, the target is replaced
 * only after the whole file is written. For the print system, the same PDF is written into a
 * private temporary folder and then queued. PrintBlockToPdf is the headless route: it builds its
 * own printer from stored settings, turning the margins by orientation the same way the window
 * does.
 */
#include "browser/print/PdfPrint.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

#include "browser/cli/HeadlessCommands.h"
#include "browser/print/BlockPagePainter.h"
#include "browser/print/BlockPdfWriter.h"
#include "browser/print/CupsJob.h"
#include "browser/print/PrinterSettings.h"
#include "browser/settings/DataViewSettings.h"
#include "platform/OutputFile.h"

void ApplyDisplayFormat(const CDataViewSettings& view, CBlockPrintJob& job)
{
    job.format.line.viewHex = view.m_bViewHex != 0;
    job.format.line.bytesPerGroup = view.m_nBytesPerGroup;
    // Hex view takes its bytes per line from the hex setting; text view takes it from the record
    // length. Dynamic line width applies only in hex.
    job.format.line.bytesPerLine = view.m_bViewHex ? view.m_nBytesPerLine : view.m_nTextRecLen;
    job.format.ebcdic = view.m_bEBCDICMode != 0;
    job.dynamicBytesPerLine = view.m_bViewHex && view.m_bDynamicBPR;
}

void ApplyStoredDisplayFormat(const QSettings& store, CBlockPrintJob& job)
{
    CDataViewSettings view;
    // Starts from the view's defaults, and keys the store lacks keep those defaults.
    view.Load(store);
    ApplyDisplayFormat(view, job);
}

bool PrintsToPdfFile(const QPrinter& printer)
{
    // A PDF format printer with no file name does not count as a file target.
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

bool PrintPagesToPdf(const CBlockPagePainter& pages, QPrinter& printer, std::int64_t from, std::int64_t to,
                     std::string& error)
{
    const std::string target = QFile::encodeName(printer.outputFileName()).toStdString();
    // A PDF file over the tape its block comes from would lose the tape.
    std::error_code ec;
    const std::string& image = pages.Job().pathName;
    // When the target does not exist yet, equivalent reports false and sets ec, so a new file goes
    // ahead. A job with no path skips the check.
    if (!image.empty() && std::filesystem::equivalent(target, image, ec)) {
        error = target + " is the tape image itself; printing onto it would lose the tape";
        return false;
    }
    switch (WriteBlockPdf(pages, printer, target, from, to, error)) {
    case EBlockPdfResult::Written: return true;
    // A failed write already holds its reason in error and is not retried through Qt.
    case EBlockPdfResult::Failed: return false;
    case EBlockPdfResult::Unsupported: break;
    }
    return PrintPagesToPdfWithQt(pages, printer, from, to, error);
}

EBlockPdfResult PrintPagesToPrintSystem(const CBlockPagePainter& pages, const QPrinter& printer, std::int64_t from,
                                        std::int64_t to, const std::string& title, std::string& error)
{
    // Unsupported here sends the caller to Qt's painter.
    if (!CanSubmitCupsJobs())
        return EBlockPdfResult::Unsupported;
    // A folder of our own, so that no other user can swap the file before
    // the print system reads it; it goes, with the file, when the job is queued.
    const QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("ordavis-print-XXXXXX")));
    if (!folder.isValid()) {
        error = "cannot make a temporary folder for the print job: " + QFile::encodeName(folder.errorString()).toStdString();
        return EBlockPdfResult::Failed;
    }
    const std::string file = QFile::encodeName(folder.filePath(QStringLiteral("job.pdf"))).toStdString();
    const EBlockPdfResult written = WriteBlockPdf(pages, printer, file, from, to, error);
    // Unsupported and Failed are passed up unchanged; Print then uses Qt's painter or shows the
    // error.
    if (written != EBlockPdfResult::Written)
        return written;
    if (!SubmitCupsJob(printer, file, title, error)) {
        error = "The printer did not take the job: " + error;
        return EBlockPdfResult::Failed;
    }
    return EBlockPdfResult::Written;
}

bool PrintPagesToPdfWithQt(const CBlockPagePainter& pages, QPrinter& printer, std::int64_t from, std::int64_t to,
                           std::string& error)
{
    const QString name = printer.outputFileName();
    const std::string target = QFile::encodeName(name).toStdString();
    platform::OutputFile out;
    if (!out.CreateReplacing(target)) {
        error = CannotWritePdfText(target);
        return false;
    }
    // Qt writes the file under its temporary name; it takes the target's
    // place only when every page is in it.
    printer.setOutputFileName(QFile::decodeName(out.TemporaryPath().c_str()));
    const bool printed = pages.Print(printer, from, to);
    // The user's file name is restored whether or not printing worked, so the next print goes to
    // the same target.
    printer.setOutputFileName(name);
    if (!printed) {
        error = "cannot write the PDF file " + target;
        return false;
    }
    if (!out.Commit()) {
        error = CannotWritePdfText(target);
        return false;
    }
    return true;
}

// Returns kExitOk or kExitOutputFailed, with the reason in error.
int PrintBlockToPdf(const CBlockPrintJob& job, const QSettings& store, const std::string& pdf, std::string& error)
{
    CPrinterSettings settings;
    settings.Load(store);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QFile::decodeName(pdf.c_str()));
    // The orientation the window prints in; the margins are stored as for
    // landscape paper.
    printer.setPageOrientation(settings.m_bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(false);
    // Zero margins as in MeasurePrinter, so the layout matches the window's for the same settings.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const CBlockPagePainter painter(job, printer, PrinterFont(settings.m_strFontName, settings.m_nFontSize),
                                    settings.m_bLandscape ? settings.m_margins
                                                          : LandscapeToPortrait(settings.m_margins));
    // The name "-" means standard output; anything else is written as a file.
    if (pdf != "-")
        return PrintPagesToPdf(painter, printer, 1, painter.PageCount(), error) ? kExitOk : kExitOutputFailed;
    // Standard output: the file is made in a folder of its own and copied out
    // whole, since Qt's printer, which some text needs, writes only files.
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        error = "cannot make a temporary folder: " + folder.errorString().toStdString();
        return kExitOutputFailed;
    }
    const QString file = folder.filePath(QStringLiteral("block.pdf"));
    // The printer writes to the temporary file, and the copy below sends it to standard output.
    printer.setOutputFileName(file);
    if (!PrintPagesToPdf(painter, printer, 1, painter.PageCount(), error))
        return kExitOutputFailed;
    QFile written(file);
    QFile out;
    if (!written.open(QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly) ||
        out.write(written.readAll()) != written.size() || !out.flush()) {
        error = "cannot write the PDF to standard output";
        return kExitOutputFailed;
    }
    return kExitOk;
}
