/*
 * Computes the geometry of printed block pages. PageMetricsOf scales device pixel measures by 1000
 * over the logical pixel counts, with y falling (going negative) down the page. ClampMargins and
 * TextRect fit the chosen margins into the printable area. CLineFormat gives the widths of a data
 * line, DynamicBytesPerLine picks how many bytes fit across, and CPageLayout splits a block into
 * pages of whole lines.
 */
#include "tape/report/PrintLayout.h"

#include <algorithm>
#include <cstdlib>

CMargins LandscapeToPortrait(const CMargins& stored)
{
    return {stored.bottom, stored.left, stored.top, stored.right};
}

CMargins PortraitToLandscape(const CMargins& margins)
{
    return {margins.top, margins.right, margins.bottom, margins.left};
}

// Gives a*b/c rounded half away from zero, with the product held in 64 bits; c of 0 gives 0. For
// example, 5*1/2 gives (5+1)/2 = 3 and -5*1/2 gives -3.
int MulDivRounded(int a, int b, int c)
{
    if (c == 0)
        return 0;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = std::abs(static_cast<std::int64_t>(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (std::abs(product) + half) / std::abs(static_cast<std::int64_t>(c));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

CPageMetrics PageMetricsOf(const CDeviceMetrics& d)
{
    CPageMetrics m;
    // Example: physicalWidth 5100 with logPixelsX 600 gives 8500.
    m.pageWidth = MulDivRounded(d.physicalWidth, 1000, d.logPixelsX);
    m.pageHeight = MulDivRounded(d.physicalHeight, 1000, d.logPixelsY);
    m.minMargins.left = MulDivRounded(d.physicalOffsetX - 1, 1000, d.logPixelsX);
    m.minMargins.top = MulDivRounded(d.physicalOffsetY - 1, 1000, d.logPixelsY);
    m.minMargins.right = MulDivRounded(d.physicalWidth - d.horzRes - d.physicalOffsetX, 1000, d.logPixelsX);
    m.minMargins.bottom = MulDivRounded(d.physicalHeight - d.physicalOffsetY - d.vertRes, 1000, d.logPixelsY);
    // Because y falls downward, the top edge is minus the top margin and the bottom edge is the
    // bottom margin minus the page height.
    m.printable = {m.minMargins.left, -m.minMargins.top, m.pageWidth - m.minMargins.right,
                   m.minMargins.bottom - m.pageHeight};
    return m;
}

bool ClampMargins(CMargins& margins, const CPageMetrics& metrics)
{
    const int w = std::abs(metrics.printable.right - metrics.printable.left);
    const int h = std::abs(metrics.printable.bottom - metrics.printable.top);
    const CMargins& min = metrics.minMargins;
    const CMargins before = margins;
    // Each margin is held between its minimum and its minimum plus the printable extent. With
    // min.left 250 and width 8000, 100 becomes 250 and 9000 becomes 8250.
    margins.left = std::min(std::max(margins.left, min.left), min.left + w);
    margins.top = std::min(std::max(margins.top, min.top), min.top + h);
    margins.right = std::min(std::max(margins.right, min.right), min.right + w);
    margins.bottom = std::min(std::max(margins.bottom, min.bottom), min.bottom + h);
    return !(margins == before);
}

CPrintRect TextRect(const CPrintRect& rect, const CMargins& margins, const CMargins& minMargins)
{
    // Only the part of each margin beyond its minimum is taken off rect. Top moves down by
    // subtracting and bottom moves up by adding.
    return {rect.left + (margins.left - minMargins.left), rect.top - (margins.top - minMargins.top),
            rect.right - (margins.right - minMargins.right), rect.bottom + (margins.bottom - minMargins.bottom)};
}

int CLineFormat::HexWidth() const
{
    // Two characters per byte plus a blank between groups: 16 bytes in groups of 4 give 32 + 4 - 1
    // = 35.
    const int g = std::max(1, bytesPerGroup);
    return 2 * bytesPerLine + (bytesPerLine + g - 1) / g - 1;
}

int CLineFormat::LineLength() const
{
    return viewHex ? HexWidth() + 3 + bytesPerLine : bytesPerLine;
}

int CLineFormat::BufferSize() const
{
    // One more than LineLength in either mode: for 16 bytes in groups of 4, 35 + 16 + 4 = 55
    // against 54.
    return viewHex ? HexWidth() + bytesPerLine + 4 : bytesPerLine + 1;
}

int DynamicBytesPerLine(int width, int charWidth, int bytesPerGroup, bool viewHex)
{
    const int c = std::max(1, charWidth > 0 ? width / charWidth : 1);
    CLineFormat format{c, bytesPerGroup, viewHex};
    int needed = c + 1;
    // Removes one byte per pass until BufferSize plus kOffsetPrefixLength - 1 fits in c columns,
    // or only one byte is left.
    while (format.bytesPerLine > 1 && needed + (kOffsetPrefixLength - 1) > c) {
        --format.bytesPerLine;
        needed = format.BufferSize();
    }
    return format.bytesPerLine;
}

CPageLayout::CPageLayout(const CPrintRect& text, int lineHeight, int bytesPerLine, std::uint64_t blockLength)
    : m_text(text),
      m_nLineHeight(std::max(1, lineHeight)),
      m_nBytesPerLine(std::max(1, bytesPerLine)),
      m_nBlockLength(blockLength)
{
    const int a = m_nLineHeight;
    const int y0 = LineTop(0);
    // The lower of bottom and y0 - a keeps room for at least one line. Example: y0 -500, bottom
    // -10500 and line height 200 give 50 lines.
    m_nLinesPerPage = std::max(1, (y0 - std::min(m_text.bottom, y0 - a)) / a);
}

std::int64_t CPageLayout::PageCount() const
{
    const std::uint64_t perPage = static_cast<std::uint64_t>(m_nLinesPerPage) * static_cast<std::uint64_t>(m_nBytesPerLine);
    // Rounds up: 50 lines of 16 bytes hold 800 bytes, so 2000 bytes take 3 pages, and an empty
    // block takes 0.
    return static_cast<std::int64_t>((m_nBlockLength + perPage - 1) / perPage);
}

std::uint64_t CPageLayout::FirstOffset(std::int64_t page) const
{
    return static_cast<std::uint64_t>(page - 1) * static_cast<std::uint64_t>(m_nLinesPerPage) *
           static_cast<std::uint64_t>(m_nBytesPerLine);
}

int CPageLayout::LinesOnPage(std::int64_t page) const
{
    if (page < 1 || page > PageCount())
        return 0;
    // Page 3 of that block starts at 1600; the remaining 400 bytes fill 25 lines.
    const std::uint64_t rest = m_nBlockLength - FirstOffset(page);
    const std::uint64_t lines = (rest + static_cast<std::uint64_t>(m_nBytesPerLine) - 1) / static_cast<std::uint64_t>(m_nBytesPerLine);
    return static_cast<int>(std::min<std::uint64_t>(lines, static_cast<std::uint64_t>(m_nLinesPerPage)));
}

int ModeLabelX(const CPrintRect& text, int charWidth, const CLineFormat& format, int infoWidth, int infoLength,
               int labelLength)
{
    const int w = charWidth;
    const int n = format.bytesPerLine;
    int x2 = 0;
    // In hex mode the label takes a fixed column, 49 for 16 bytes in groups of 4. In text mode it
    // is placed back from the right edge. Either way it starts at least one character past the
    // info text.
    if (format.viewHex) {
        x2 = text.left + w * (format.HexWidth() + n + 4 - n / 2 + 2);
    } else {
        const int columns = w > 0 ? text.Width() / w : 0;
        x2 = text.right - w * ((columns - infoLength) / 2 + labelLength / 2);
    }
    return std::max(text.left + infoWidth + w, x2);
}
