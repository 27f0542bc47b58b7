/*
 * Builds print jobs from a block list row and runs Page Setup, Print Block, Print Preview and
 * Printer Font over one QPrinter that lives as long as the object. Settings are loaded in the
 * constructor and saved in the destructor. While the object lives, the margins are held in the
 * printer's current orientation; they are stored in landscape form. Each print or preview first
 * measures the printer with zero margins, then lays the job out with a CBlockPagePainter. Print
 * then picks a route: the block PDF writer for a PDF file, the print system for native printers,
 * and Qt's painter when neither can take the text.
 */
#include "browser/print/BlockPrinting.h"

#include <QFile>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QSettings>

#include <cmath>
#include <filesystem>

#include "browser/dialogs/MyFontDialog.h"
#include "browser/print/BlockPagePainter.h"
#include "browser/print/PdfPrint.h"
#include "browser/print/PrintPreviewDlg.h"
#include "browser/settings/DataViewSettings.h"
#include "browser/ui/CommandIds.h"
#include "browser/ui/MessageBoxSink.h"
#include "browser/ui/ModalDialog.h"
#include "tape/doc/OrdavisDoc.h"

namespace {

// The constructor and the destructor both open this same store, so what is saved when the list
// goes is what the next CBlockPrinting loads.
QSettings Store()
{
    return QSettings(QStringLiteral("Halvren"), QStringLiteral("Ordavis64"));
}

}  // namespace

CBlockPrintJob MakePrintJob(COrdavisDoc& doc, const CBlockListing& listing, int row, const std::uint8_t* bytes,
                            std::uint64_t length, const CDataViewSettings& view)
{
    CBlockPrintJob job;
    job.pathName = doc.GetPathName();
    job.infoLine = PrintInfoLine(doc, listing, row, length);
    // A null bytes pointer leaves job.bytes empty, and Print and Preview then return without doing
    // anything.
    if (bytes != nullptr)
        job.bytes.assign(bytes, bytes + length);
    job.format.ebcdicCodePage = doc.GetEbcdicCodePage();
    // Runs after the code page is set and fills in the line layout and EBCDIC mode from the data
    // view.
    ApplyDisplayFormat(view, job);
    return job;
}

CBlockPrinting::CBlockPrinting() : m_printer(QPrinter::HighResolution)
{
    m_settings.Load(Store());
    // Landscape unless Page Setup chose portrait, with a printer or without
    // one (printing to a PDF file): --print follows the same rule.
    m_printer.setPageOrientation(m_settings.m_bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    MeasurePrinter();
    m_bLandscape = IsPrinterLandscape();
    // Stored margins are in landscape form, so a portrait printer needs them turned before they
    // are clamped against the portrait metrics.
    if (!m_bLandscape)
        m_settings.m_margins = LandscapeToPortrait(m_settings.m_margins);
    ClampMargins(m_settings.m_margins, m_metrics);
}

CBlockPrinting::~CBlockPrinting()
{
    // Works on a copy so the live margins stay in the printer's orientation; only the saved copy
    // is turned back to landscape form.
    CPrinterSettings stored = m_settings;
    if (!m_bLandscape)
        stored.m_margins = PortraitToLandscape(stored.m_margins);
    stored.m_bLandscape = m_bLandscape;
    QSettings store = Store();
    stored.Save(store);
}

bool CBlockPrinting::IsPrinterLandscape() const
{
    return m_printer.pageLayout().orientation() == QPageLayout::Landscape;
}

void CBlockPrinting::MeasurePrinter()
{
    // Zero margins let the metrics cover the whole area the printer allows. This also wipes any
    // margins set on the printer, which is why PageSetup reads the chosen margins before measuring
    // again.
    m_printer.setFullPage(false);
    m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    m_metrics = PageMetricsOf(DeviceMetricsOf(m_printer));
}

bool CBlockPrinting::PageSetup(QWidget* parent)
{
    MeasurePrinter();
    const CMargins& m = m_settings.m_margins;
    // Margins are kept in thousandths of an inch, so a stored 750 becomes 0.75 in.
    m_printer.setPageMargins(QMarginsF(m.left / 1000.0, m.top / 1000.0, m.right / 1000.0, m.bottom / 1000.0),
                             QPageLayout::Inch);
    QPageSetupDialog dialog(&m_printer, parent);
    const bool ok = DoModal(dialog) == QDialog::Accepted;
    // Read before MeasurePrinter below resets the printer's margins to zero.
    const QMarginsF chosen = m_printer.pageLayout().margins(QPageLayout::Inch);
    // Runs on Cancel too, so the printer is always left with zero margins and fresh metrics.
    MeasurePrinter();
    if (!ok)
        return false;
    m_bLandscape = IsPrinterLandscape();
    // Inches back to thousandths, rounded: 0.5004 in gives 500.
    m_settings.m_margins = {static_cast<int>(std::lround(chosen.left() * 1000)),
                            static_cast<int>(std::lround(chosen.top() * 1000)),
                            static_cast<int>(std::lround(chosen.right() * 1000)),
                            static_cast<int>(std::lround(chosen.bottom() * 1000))};
    ClampMargins(m_settings.m_margins, m_metrics);
    return true;
}

bool CBlockPrinting::EnsureMargins(QWidget* parent)
{
    // A negative left margin marks margins that were never set; only then does Page Setup open,
    // and refusing it stops the print.
    return m_settings.m_margins.left >= 0 || PageSetup(parent);
}

CBlockPagePainter CBlockPrinting::PaintJob(const CBlockPrintJob& job)
{
    MeasurePrinter();
    return CBlockPagePainter(job, m_printer, ::PrinterFont(m_settings.m_strFontName, m_settings.m_nFontSize),
                             m_settings.m_margins);
}

void CBlockPrinting::Print(const CBlockPrintJob& job, QWidget* parent, bool direct)
{
    if (job.bytes.empty() || !EnsureMargins(parent))
        return;
    const CBlockPagePainter painter = PaintJob(job);
    // QPrinter takes int page numbers, so a count above INT32_MAX is capped there.
    m_printer.setFromTo(1, static_cast<int>(std::min<std::int64_t>(painter.PageCount(), INT32_MAX)));
    if (!direct) {
        QPrintDialog dialog(&m_printer, parent);
        dialog.setMinMax(1, static_cast<int>(std::min<std::int64_t>(painter.PageCount(), INT32_MAX)));
        if (DoModal(dialog) != QDialog::Accepted)
            return;
    }
    // Only a page range chosen in the dialog narrows the pages; otherwise every page from 1 to the
    // count is printed.
    const bool range = m_printer.printRange() == QPrinter::PageRange;
    // The print dialog may have chosen another printer or paper.
    const CBlockPagePainter pages = PaintJob(job);
    // The dialog's numbers are passed on as they are; the PDF writer clamps them to the block's
    // pages.
    const std::int64_t from = range ? m_printer.fromPage() : 1;
    const std::int64_t to = range ? m_printer.toPage() : pages.PageCount();
    std::string error;
    bool printed = true;
    if (PrintsToPdfFile(m_printer)) {
        printed = PrintPagesToPdf(pages, m_printer, from, to, error);
    } else {
        // The job title is the tape file's name without its folder.
        const std::string title = std::filesystem::path(job.pathName).filename().string();
        m_printer.setDocName(QFile::decodeName(title.c_str()));
        // A printer of the print system takes our own PDF, as a PDF file
        // does; Qt's printer is left for printers it cannot reach that way.
        EBlockPdfResult result = EBlockPdfResult::Unsupported;
        // Only native printers go to the print system; any other format stays Unsupported and
        // falls to Qt's painter.
        if (m_printer.outputFormat() == QPrinter::NativeFormat)
            result = PrintPagesToPrintSystem(pages, m_printer, from, to, title, error);
        // Unsupported also comes back when the print system library is missing or the font cannot
        // carry the text; in those cases Qt's painter prints instead.
        if (result == EBlockPdfResult::Unsupported)
            printed = pages.Print(m_printer, from, to);
        else
            printed = result == EBlockPdfResult::Written;
        // Qt's painter gives no reason, so a failure without one gets this general text.
        if (!printed && error.empty())
            error = "The block could not be printed.";
    }
    if (!printed)
        CMessageBoxSink().ShowMessage(EMessageIcon::Error, kApplicationCaption, error);
}

void CBlockPrinting::Preview(const CBlockPrintJob& job, QWidget* parent)
{
    if (job.bytes.empty() || !EnsureMargins(parent))
        return;
    bool print = false;
    {
        const CBlockPagePainter painter = PaintJob(job);
        CPrintPreviewDlg dialog(painter, m_printer, parent);
        print = DoModal(dialog) == CPrintPreviewDlg::kPrintChosen;
    }
    // The preview's Print... is Print Block: the print dialog, then the
    // printer or file chosen there.
    if (print)
        Print(job, parent, false);
}

void CBlockPrinting::PrinterFont(QWidget* parent)
{
    CMyFontDialog dialog(QStringLiteral("Printer Font"),
                         ::PrinterFont(m_settings.m_strFontName, m_settings.m_nFontSize), parent);
    dialog.SetHelpCommand(ID_PRINTER_FONT, kPrinterFontPrompt);
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    m_settings.m_strFontName = chosen.family();
    // The size is kept in whole points, as the dialog's WholePoints gives it.
    m_settings.m_nFontSize = CMyFontDialog::WholePoints(chosen);
}
