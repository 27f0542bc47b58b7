#pragma once
// Draws the pages of one printed block on a printer (or a PDF file, or a
// preview of either): the page's layout comes from the printer's paper and
// resolution, the printer font and the margins; each page holds the header
// band (image path and page number), a rule, the info line with the mode
// label, and the page's data lines.

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "browser/print/Latin1Glyphs.h"
#include "tape/report/BlockPrintText.h"
#include "tape/report/PrintLayout.h"

class QPainter;
class QPrinter;

// What the printer reports of its paper, in its device pixels. The page
// margins set in the printer are taken as its unprintable border, so callers
// set them to the smallest the printer allows before asking.
[[nodiscard]] CDeviceMetrics DeviceMetricsOf(const QPrinter& printer);

// The printer font: name at points, or the closest fixed-pitch font when the
// machine lacks name (the name stays what the user chose).
[[nodiscard]] QFont PrinterFont(const QString& name, int points);

// A text of a page, its baseline starting at origin.
struct CPageText {
    QPointF origin;
    QString text;
};

// Everything of a page but its data lines, placed in the printer's device
// pixels: what the painter draws and what a PDF file of the pages holds.
struct CPageItems {
    QRectF headerBand;  // the page number and the path are clipped to it
    CPageText pageNumber;
    CPageText path;     // shortened to fit left of the page number
    QLineF rule;
    CPageText info;
    CPageText modeLabel;
    QRectF textRect;    // the data lines are clipped to it
};

class CBlockPagePainter {
public:
    // margins: in the printer's current orientation; clamped here.
    CBlockPagePainter(const CBlockPrintJob& job, const QPrinter& printer, const QFont& font, const CMargins& margins);

    [[nodiscard]] std::int64_t PageCount() const { return m_layout.PageCount(); }
    [[nodiscard]] const CBlockPrintJob& Job() const { return m_job; }
    [[nodiscard]] int BytesPerLine() const { return m_format.line.bytesPerLine; }
    [[nodiscard]] const CPageLayout& Layout() const { return m_layout; }
    [[nodiscard]] const CPageMetrics& Metrics() const { return m_metrics; }
    [[nodiscard]] const CMargins& Margins() const { return m_margins; }
    [[nodiscard]] int LineHeight() const { return m_nLineHeight; }
    [[nodiscard]] int CharWidth() const { return m_nCharWidth; }

    // The placed items of page (1-based).
    [[nodiscard]] CPageItems Items(std::int64_t page) const;
    // Calls line for each data line of page, top down: the start of its
    // baseline and its text, one Latin-1 character a byte.
    void ForEachDataLine(std::int64_t page,
                         const std::function<void(QPointF origin, const std::string& latin1)>& line) const;
    // The font the pages are drawn in, and its Latin-1 glyphs.
    [[nodiscard]] const QFont& Font() const { return m_font; }
    [[nodiscard]] const CLatin1Glyphs& Glyphs() const { return m_glyphs; }
    [[nodiscard]] const CDeviceMetrics& Device() const { return m_device; }

    // Draws page (1-based) in the printer's device pixels, the origin at the
    // corner of the printable area. The painter may scale (a preview).
    void DrawPage(QPainter& painter, std::int64_t page) const;
    // Prints pages from..to (clamped to the block's pages) with a new sheet
    // between; false when the printer cannot be painted on.
    bool Print(QPrinter& printer, std::int64_t from = 1, std::int64_t to = INT64_MAX) const;

private:
    [[nodiscard]] double X(int x) const { return x * m_dpiX / 1000.0; }
    [[nodiscard]] double Y(int y) const { return -y * m_dpiY / 1000.0; }
    [[nodiscard]] int Thousandths(double pixels, double dpi) const;
    // text with the top of its line at (x, top) in thousandths of an inch.
    [[nodiscard]] CPageText TextAt(int x, int top, QString text) const;

    // The layout of the data rows, measured from the text rectangle of a page.
    [[nodiscard]] CPageLayout Rows() const;

    const CBlockPrintJob& m_job;
    QFont m_font;
    QFontMetricsF m_fontMetrics;  // on the printer
    CDumpFormat m_format;
    CDeviceMetrics m_device;
    CPageMetrics m_metrics;
    CMargins m_margins;
    double m_dpiX;
    double m_dpiY;
    int m_nLineHeight = 1;
    int m_nCharWidth = 1;
    double m_ascent = 0;
    CLatin1Glyphs m_glyphs;  // of m_font, for the data lines
    CPrintRect m_drawText;  // the text rectangle of a page's drawing rectangle
    CPageLayout m_layout;
    // The same on every page; measured once, as thousands of pages would
    // spend more time in text measurement than in anything else.
    CPageText m_info;
    CPageText m_modeLabel;
    mutable std::map<int, QString> m_pathByRoom;  // the shortened path by the page number's width
};
