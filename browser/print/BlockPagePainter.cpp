#include "browser/print/BlockPagePainter.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QPrinter>

#include <malloc.h>

#include <algorithm>
#include <cmath>

CDeviceMetrics DeviceMetricsOf(const QPrinter& printer)
{
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    CDeviceMetrics d;
    d.logPixelsX = printer.logicalDpiX();
    d.logPixelsY = printer.logicalDpiY();
    d.physicalWidth = paper.width();
    d.physicalHeight = paper.height();
    d.horzRes = page.width();
    d.vertRes = page.height();
    d.physicalOffsetX = page.left() - paper.left();
    d.physicalOffsetY = page.top() - paper.top();
    return d;
}

QFont PrinterFont(const QString& name, int points)
{
    QFont font(name);
    if (!QFontDatabase::hasFamily(name))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(std::max(1, points));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

CBlockPagePainter::CBlockPagePainter(const CBlockPrintJob& job, const QPrinter& printer, const QFont& font,
                                     const CMargins& margins)
    : m_job(job),
      m_font(font),
      m_fontMetrics(font),
      m_format(job.format),
      m_device(DeviceMetricsOf(printer)),
      m_metrics(PageMetricsOf(m_device)),
      m_margins(margins),
      m_dpiX(std::max(1, m_device.logPixelsX)),
      m_dpiY(std::max(1, m_device.logPixelsY)),
      m_layout(CPrintRect{}, 1, 1, 0)
{
    ClampMargins(m_margins, m_metrics);
    // In the printer's pixels, so that a preview painting at another
    // resolution (and scaling) lays the text out as the printer does.
    if (m_font.pointSizeF() > 0)
        m_font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_font.pointSizeF() * m_dpiY / 72.0))));
    m_fontMetrics = QFontMetricsF(m_font, const_cast<QPrinter*>(&printer));
    m_nLineHeight = std::max(1, Thousandths(m_fontMetrics.height(), m_dpiY));
    m_nCharWidth = std::max(1, Thousandths(m_fontMetrics.averageCharWidth(), m_dpiX));
    m_ascent = m_fontMetrics.ascent();
    m_glyphs = CLatin1Glyphs(m_font);

    const CPrintRect text = TextRect(m_metrics.printable, m_margins, m_metrics.minMargins);
    if (m_format.line.viewHex && job.dynamicBytesPerLine)
        m_format.line.bytesPerLine =
            DynamicBytesPerLine(text.Width(), m_nCharWidth, m_format.line.bytesPerGroup, true);
    const CPrintRect draw{0, 0, MulDivRounded(m_device.horzRes, 1000, m_device.logPixelsX),
                          -MulDivRounded(m_device.vertRes, 1000, m_device.logPixelsY)};
    m_drawText = TextRect(draw, m_margins, m_metrics.minMargins);
    m_layout = CPageLayout(text, m_nLineHeight, m_format.line.bytesPerLine, job.bytes.size());

    const QString info = QString::fromLocal8Bit(m_job.infoLine.c_str());
    const QString label = QString::fromLatin1(ModeLabel(m_format.ebcdic));
    const int infoWidth = Thousandths(m_fontMetrics.horizontalAdvance(info), m_dpiX);
    const int infoTop = Rows().InfoTop();
    m_info = TextAt(m_drawText.left, infoTop, info);
    m_modeLabel = TextAt(ModeLabelX(m_drawText, m_nCharWidth, m_format.line, infoWidth, static_cast<int>(info.size()),
                                    static_cast<int>(label.size())),
                         infoTop, label);
}

CPageText CBlockPagePainter::TextAt(int x, int top, QString text) const
{
    return CPageText{QPointF(X(x), Y(top) + m_ascent), std::move(text)};
}

int CBlockPagePainter::Thousandths(double pixels, double dpi) const
{
    return static_cast<int>(std::lround(pixels * 1000.0 / dpi));
}

CPageLayout CBlockPagePainter::Rows() const
{
    return CPageLayout(m_drawText, m_nLineHeight, m_format.line.bytesPerLine, m_job.bytes.size());
}

CPageItems CBlockPagePainter::Items(std::int64_t page) const
{
    const CPrintRect& r = m_drawText;
    const CPageLayout rows = Rows();
    CPageItems items;

    // Header band: the page number flush right, the path in the room left of it.
    items.headerBand = QRectF(QPointF(X(r.left), Y(r.top)), QPointF(X(r.right), Y(rows.HeaderBottom())));
    const QString pageText = QString::fromLatin1(PageHeaderText(page, PageCount()));
    const int pageWidth = Thousandths(m_fontMetrics.horizontalAdvance(pageText), m_dpiX);
    auto path = m_pathByRoom.find(pageWidth);
    if (path == m_pathByRoom.end()) {
        const double room = X(r.right - pageWidth) - X(r.left);
        const std::string shortened = EllipsizePath(m_job.pathName, [&](const std::string& candidate) {
            return m_fontMetrics.horizontalAdvance(QFile::decodeName(candidate.c_str())) <= room;
        });
        path = m_pathByRoom.emplace(pageWidth, QFile::decodeName(shortened.c_str())).first;
    }
    items.pageNumber = TextAt(r.right - pageWidth, r.top, pageText);
    items.path = TextAt(r.left, r.top, path->second);

    items.rule = QLineF(QPointF(X(r.left), Y(rows.RuleY())), QPointF(X(r.right), Y(rows.RuleY())));
    items.info = m_info;
    items.modeLabel = m_modeLabel;

    // Data lines, clipped to the text rectangle as each line's cell would be.
    items.textRect = QRectF(QPointF(X(r.left), Y(r.top)), QPointF(X(r.right), Y(r.bottom)));
    return items;
}

void CBlockPagePainter::ForEachDataLine(
    std::int64_t page, const std::function<void(QPointF origin, const std::string& latin1)>& line) const
{
    const CPageLayout rows = Rows();
    CLineFormatter formatter(m_format);
    const std::uint64_t n = static_cast<std::uint64_t>(m_format.line.bytesPerLine);
    const int lines = rows.LinesOnPage(page);
    std::uint64_t offset = rows.FirstOffset(page);
    for (int i = 0; i < lines; ++i, offset += n) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_job.bytes.size() - offset));
        line(QPointF(X(m_drawText.left), Y(rows.LineTop(i)) + m_ascent),
             formatter.DataLine(offset, m_job.bytes.data() + offset, count));
    }
}

void CBlockPagePainter::DrawPage(QPainter& painter, std::int64_t page) const
{
    const CPageItems items = Items(page);
    painter.save();
    painter.setFont(m_font);
    painter.setBackgroundMode(Qt::TransparentMode);
    const auto draw = [&](const CPageText& text) { painter.drawText(text.origin, text.text); };

    painter.save();
    painter.setClipRect(items.headerBand);
    draw(items.pageNumber);
    draw(items.path);
    painter.restore();
    painter.drawLine(items.rule);
    draw(items.info);
    draw(items.modeLabel);

    painter.setClipRect(items.textRect);
    // One glyph run for all of them: one byte is one character of the font.
    CLatin1Glyphs::CRun run(m_glyphs);
    ForEachDataLine(page, [&](QPointF origin, const std::string& text) {
        if (m_glyphs.Covers(text))
            run.Add(text, origin);
        else
            painter.drawText(origin, QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    });
    run.Draw(painter);
    painter.restore();
}

namespace {

// The printer builds each page's text in a buffer that grows by small steps
// and goes when the page is done; with the heap's usual top pad every page
// takes its memory from the system and gives it back, and the page faults
// cost more than the page (a block of 256 KiB to PDF on a busy machine:
// 7.6 s without the pad, 2.2 s with it). While pages are printed the heap
// keeps some megabytes in hand; afterwards the usual pad is back and the
// rest goes back to the system.
class CPrintHeapPad {
public:
    CPrintHeapPad() { mallopt(M_TOP_PAD, kPad); }
    ~CPrintHeapPad()
    {
        mallopt(M_TOP_PAD, kUsualPad);
        malloc_trim(0);
    }
    CPrintHeapPad(const CPrintHeapPad&) = delete;
    CPrintHeapPad& operator=(const CPrintHeapPad&) = delete;

private:
    static constexpr int kPad = 64 << 20;
    static constexpr int kUsualPad = 128 << 10;
};

}  // namespace

bool CBlockPagePainter::Print(QPrinter& printer, std::int64_t from, std::int64_t to) const
{
    const CPrintHeapPad pad;
    from = std::max<std::int64_t>(1, from);
    to = std::min(to, PageCount());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (std::int64_t page = from; page <= to; ++page) {
        if (page != from && !printer.newPage())
            return false;
        DrawPage(painter, page);
    }
    return painter.end();
}
