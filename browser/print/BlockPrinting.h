#pragma once
// The block list's printing: the application's printer (in landscape when
// the browser starts unless Page Setup chose portrait), the printer font, the
// margins and the orientation, kept in the settings store when the list goes;
// Page Setup, Print Block, Print Preview and Printer Font.

#include <QPrinter>

#include <memory>

#include "browser/print/BlockPagePainter.h"
#include "browser/print/PrinterSettings.h"
#include "tape/report/BlockPrintText.h"
#include "tape/report/PrintLayout.h"

class CBlockListing;
class COrdavisDoc;
class QWidget;
struct CDataViewSettings;

// The print job of list row row whose block bytes are given, laid out as
// the data view shows blocks.
[[nodiscard]] CBlockPrintJob MakePrintJob(COrdavisDoc& doc, const CBlockListing& listing, int row,
                                          const std::uint8_t* bytes, std::uint64_t length,
                                          const CDataViewSettings& view);

class CBlockPrinting {
public:
    // Reads the font, margins and orientation, puts the printer into that
    // orientation, measures it, and turns the margins to it and clamps them.
    CBlockPrinting();
    // Saves the font, the margins (in landscape form) and the orientation.
    ~CBlockPrinting();
    CBlockPrinting(const CBlockPrinting&) = delete;
    CBlockPrinting& operator=(const CBlockPrinting&) = delete;

    // Whether the application's printer is in landscape.
    [[nodiscard]] bool IsPrinterLandscape() const;

    // The dialogs; parent is the list view. Page Setup gives true on OK.
    bool PageSetup(QWidget* parent);
    // Print Block (direct: without the print dialog) and Print Preview of
    // job; nothing when the job holds no bytes. The preview's Print... ends
    // the preview and prints as Print Block does.
    void Print(const CBlockPrintJob& job, QWidget* parent, bool direct);
    void Preview(const CBlockPrintJob& job, QWidget* parent);
    void PrinterFont(QWidget* parent);

    [[nodiscard]] QPrinter& Printer() { return m_printer; }
    [[nodiscard]] const CPrinterSettings& Settings() const { return m_settings; }
    [[nodiscard]] const CMargins& Margins() const { return m_settings.m_margins; }
    void SetMargins(const CMargins& margins) { m_settings.m_margins = margins; }
    [[nodiscard]] bool Landscape() const { return m_bLandscape; }
    [[nodiscard]] const CPageMetrics& Metrics() const { return m_metrics; }

    // Takes the printer's page metrics again (its margins set to its smallest first).
    void MeasurePrinter();

private:
    // Measures the printer and lays the job out on its pages as they stand.
    [[nodiscard]] CBlockPagePainter PaintJob(const CBlockPrintJob& job);
    // Page Setup first when no margins were ever set; false when it is refused.
    [[nodiscard]] bool EnsureMargins(QWidget* parent);

    QPrinter m_printer;
    CPrinterSettings m_settings;  // margins in the printer's orientation
    CPageMetrics m_metrics;
    bool m_bLandscape = true;
};
