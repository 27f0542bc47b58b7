#include "browser/print/BlockPdfWriter.h"

#include <QPrinter>
#include <QRectF>

#include <algorithm>
#include <limits>
#include <vector>

#include "browser/print/BlockPagePainter.h"
#include "browser/print/PdfType3Font.h"
#include "platform/ErrorCodes.h"
#include "platform/OutputFile.h"
#include "utility/ErrorText.h"
#include "utility/PdfWriter.h"

namespace {

// The content stream of one page, in the printer's device pixels (the
// painter's coordinates: y grows downward).
class CPageContent {
public:
    // deviceToPage: the operator that maps the device pixels onto the page.
    CPageContent(CPdfType3Font& font, std::string deviceToPage) : m_font(font), m_deviceToPage(std::move(deviceToPage))
    {
        AppendPdfNumber(m_fontSize, font.PixelSize());
    }

    void Begin() { m_text = m_deviceToPage; }
    // False when text has a character the font cannot write.
    [[nodiscard]] bool Text(const CPageText& text)
    {
        m_latin1.clear();
        for (const QChar c : text.text) {
            if (c.unicode() > 0xFF)
                return false;
            m_latin1 += static_cast<char>(c.unicode());
        }
        return Text(text.origin, m_latin1);
    }
    [[nodiscard]] bool Text(QPointF origin, std::string_view latin1)
    {
        if (!m_font.Use(latin1))
            return false;
        if (m_bLineStarted && origin.x() == m_lineStart.x()) {
            // The next line of a column: moved down by the leading, which
            // changes only when the line pitch does. Data lines are most of
            // a file; this keeps each to little more than its text.
            const double leading = origin.y() - m_lineStart.y();
            if (leading != m_leading) {
                AppendPdfNumber(m_text, leading);
                m_text += " TL ";
                m_leading = leading;
            }
            AppendPdfString(m_text, latin1);
            m_text += "'\n";
        } else {
            // The text matrix turns the glyphs upright again in a space whose
            // y grows downward.
            m_text += "1 0 0 -1 ";
            Point(origin);
            m_text += "Tm ";
            AppendPdfString(m_text, latin1);
            m_text += " Tj\n";
        }
        m_lineStart = origin;
        m_bLineStarted = true;
        return true;
    }
    void BeginText()
    {
        m_text += "BT /F1 " + m_fontSize + " Tf\n";
        m_bLineStarted = false;
        m_leading = std::numeric_limits<double>::quiet_NaN();  // the leading is set anew in each
    }
    void EndText() { m_text += "ET\n"; }
    void Clip(const QRectF& rect)
    {
        m_text += "q ";
        Point(rect.topLeft());
        AppendPdfNumber(m_text, rect.width());
        m_text += ' ';
        AppendPdfNumber(m_text, rect.height());
        m_text += " re W n\n";
    }
    void EndClip() { m_text += "Q\n"; }
    // A hairline, the thinnest line the device draws, as the painter's pen.
    void Line(const QLineF& line)
    {
        m_text += "0 w ";
        Point(line.p1());
        m_text += "m ";
        Point(line.p2());
        m_text += "l S\n";
    }
    [[nodiscard]] const std::string& Stream() const { return m_text; }

private:
    void Point(QPointF p)
    {
        AppendPdfNumber(m_text, p.x());
        m_text += ' ';
        AppendPdfNumber(m_text, p.y());
        m_text += ' ';
    }

    CPdfType3Font& m_font;
    std::string m_deviceToPage;
    std::string m_fontSize;
    std::string m_text;
    std::string m_latin1;
    // Where the last line of the current text object starts, and the leading.
    QPointF m_lineStart;
    bool m_bLineStarted = false;
    double m_leading = 0;
};

// Page items and data lines of page into content; false when some text
// cannot be written in the font.
bool WritePage(const CBlockPagePainter& pages, std::int64_t page, CPageContent& content)
{
    const CPageItems items = pages.Items(page);
    content.Clip(items.headerBand);
    content.BeginText();
    bool ok = content.Text(items.pageNumber) && content.Text(items.path);
    content.EndText();
    content.EndClip();
    content.Line(items.rule);
    content.BeginText();
    ok = ok && content.Text(items.info) && content.Text(items.modeLabel);
    content.EndText();
    content.Clip(items.textRect);
    content.BeginText();
    pages.ForEachDataLine(page, [&](QPointF origin, const std::string& text) {
        ok = ok && content.Text(origin, text);
    });
    content.EndText();
    content.EndClip();
    return ok;
}

std::string Reference(int number)
{
    return std::to_string(number) + " 0 R";
}

}  // namespace

std::string CannotWritePdfText(const std::string& target)
{
    return "cannot write the PDF file " + target + ": " + FormatLastError(platform::GetLastError());
}

EBlockPdfResult WriteBlockPdf(const CBlockPagePainter& pages, const QPrinter& printer, const std::string& target,
                              std::int64_t from, std::int64_t to, std::string& error, int deflateLevel)
{
    from = std::max<std::int64_t>(1, from);
    to = std::min(to, pages.PageCount());
    platform::OutputFile out;
    if (!out.CreateReplacing(target)) {
        error = CannotWritePdfText(target);
        return EBlockPdfResult::Failed;
    }
    CPdfWriter pdf(out, deflateLevel);
    const int catalog = pdf.Reserve();
    const int tree = pdf.Reserve();
    const int resources = pdf.Reserve();
    const int fontObject = pdf.Reserve();

    // The paper in points; the painter's origin is the corner of the
    // printer's page rectangle, and its unit a device pixel.
    const QRectF paper = printer.pageLayout().fullRectPoints();
    const QRectF paperPixels = printer.paperRect(QPrinter::DevicePixel);
    const QRectF pagePixels = printer.pageRect(QPrinter::DevicePixel);
    const CDeviceMetrics& device = pages.Device();
    const double sx = 72.0 / std::max(1, device.logPixelsX);
    const double sy = 72.0 / std::max(1, device.logPixelsY);
    std::string deviceToPage;
    for (const double v : {sx, 0.0, 0.0, -sy, (pagePixels.left() - paperPixels.left()) * sx,
                           paper.height() - (pagePixels.top() - paperPixels.top()) * sy}) {
        AppendPdfNumber(deviceToPage, v);
        deviceToPage += ' ';
    }
    deviceToPage += "cm\n";
    std::string pageEntries = " /Parent " + Reference(tree) + " /Resources " + Reference(resources) +
                              " /MediaBox [0 0 ";
    AppendPdfNumber(pageEntries, paper.width());
    pageEntries += ' ';
    AppendPdfNumber(pageEntries, paper.height());
    pageEntries += "] /Contents ";

    CPdfType3Font font(pages.Glyphs());
    CPageContent content(font, deviceToPage);
    std::string kids;
    for (std::int64_t page = from; page <= to; ++page) {
        content.Begin();
        if (!WritePage(pages, page, content))
            return EBlockPdfResult::Unsupported;
        const int stream = pdf.Reserve();
        pdf.Stream(stream, "", content.Stream(), true);
        const int pageObject = pdf.Reserve();
        pdf.Object(pageObject, "<< /Type /Page" + pageEntries + Reference(stream) + " >>");
        kids += Reference(pageObject) + '\n';
    }
    font.Write(pdf, fontObject);
    pdf.Object(resources, "<< /Font << /F1 " + Reference(fontObject) + " >> >>");
    pdf.Object(tree, "<< /Type /Pages /Count " + std::to_string(std::max<std::int64_t>(0, to - from + 1)) +
                         " /Kids [" + kids + "] >>");
    pdf.Object(catalog, "<< /Type /Catalog /Pages " + Reference(tree) + " >>");
    if (!pdf.Finish(catalog) || !out.Commit()) {
        error = CannotWritePdfText(target);
        return EBlockPdfResult::Failed;
    }
    return EBlockPdfResult::Written;
}
