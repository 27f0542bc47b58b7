#pragma once
// The arithmetic of a printed block, in thousandths of an inch with y growing
// upward (the page's top edge is y = 0, everything below it negative): the
// paper and its unprintable border as the printer reports them, the margins
// the user set and their limits, the text rectangle, how many bytes go on a
// line and how many lines on a page. Kept apart from any printer so that it
// can be checked with plain numbers.

#include <cstdint>

struct CPrintRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    [[nodiscard]] int Width() const { return right - left; }
    bool operator==(const CPrintRect&) const = default;
};

struct CMargins {
    int left = 1000;
    int top = 1000;
    int right = 1000;
    int bottom = 1000;

    bool operator==(const CMargins&) const = default;
};

// Margins are stored as for landscape paper. Turning the paper a quarter
// turn moves each margin to the next side.
[[nodiscard]] CMargins LandscapeToPortrait(const CMargins& stored);
[[nodiscard]] CMargins PortraitToLandscape(const CMargins& margins);

// What a printer tells of its paper, in its device pixels.
struct CDeviceMetrics {
    int logPixelsX = 0;
    int logPixelsY = 0;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int horzRes = 0;  // printable width
    int vertRes = 0;  // printable height
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
};

struct CPageMetrics {
    int pageWidth = 0;
    int pageHeight = 0;
    CMargins minMargins{0, 0, 0, 0};  // the unprintable border
    CPrintRect printable;             // the printable area on the page
};

// a * b / c rounded to the nearest integer (halves away from zero); 0 when c is 0.
[[nodiscard]] int MulDivRounded(int a, int b, int c);

[[nodiscard]] CPageMetrics PageMetricsOf(const CDeviceMetrics& device);

// Raises each margin to at least the unprintable border and lowers it to at
// most that border plus the printable width (left, right) or height (top,
// bottom). Gives true when a margin changed.
bool ClampMargins(CMargins& margins, const CPageMetrics& metrics);

// rect (the printable area, or the drawing rectangle of a page) inset by what
// each margin adds to the unprintable border.
[[nodiscard]] CPrintRect TextRect(const CPrintRect& rect, const CMargins& margins, const CMargins& minMargins);

// How a line of bytes is laid out: n bytes a line in groups of g, with the
// hex area or as text alone.
struct CLineFormat {
    int bytesPerLine = 16;
    int bytesPerGroup = 4;
    bool viewHex = true;

    // Characters of the hex digits: two a byte and a blank between groups.
    [[nodiscard]] int HexWidth() const;
    // Characters of a formatted line (without the offset).
    [[nodiscard]] int LineLength() const;
    // The line's buffer as the line formatter sizes it.
    [[nodiscard]] int BufferSize() const;
};

// Characters of the offset in front of every data line: six digits, three blanks.
inline constexpr int kOffsetPrefixLength = 9;

// The most bytes a line can hold when the whole printed line (offset prefix
// and formatted line) must fit width / charWidth characters; at least 1.
[[nodiscard]] int DynamicBytesPerLine(int width, int charWidth, int bytesPerGroup, bool viewHex);

// The vertical layout of the pages of one block, from its text rectangle R and
// the line height a of the printer font.
class CPageLayout {
public:
    CPageLayout(const CPrintRect& text, int lineHeight, int bytesPerLine, std::uint64_t blockLength);

    [[nodiscard]] int LinesPerPage() const { return m_nLinesPerPage; }
    // Pages of the block: 0 for an empty block.
    [[nodiscard]] std::int64_t PageCount() const;
    // The offset of the first byte printed on page (1-based).
    [[nodiscard]] std::uint64_t FirstOffset(std::int64_t page) const;
    // Data lines on page: lines per page, fewer on the last.
    [[nodiscard]] int LinesOnPage(std::int64_t page) const;

    // The header band runs from R.top down to HeaderBottom().
    [[nodiscard]] int HeaderBottom() const { return m_text.top - m_nLineHeight; }
    [[nodiscard]] int RuleY() const { return m_text.top - m_nLineHeight - m_nLineHeight / 10; }
    // Top of the info line.
    [[nodiscard]] int InfoTop() const { return m_text.top - 2 * m_nLineHeight - m_nLineHeight / 10; }
    // Top of the page's data line (0-based).
    [[nodiscard]] int LineTop(int line) const { return InfoTop() - 2 * m_nLineHeight - line * m_nLineHeight; }

private:
    CPrintRect m_text;
    int m_nLineHeight;
    int m_nBytesPerLine;
    std::uint64_t m_nBlockLength;
    int m_nLinesPerPage;
};

// Where the "-- EBCDIC --" or "-- ASCII --" label starts on the info line:
// over the text column with the hex area, centred in the room right of the
// info line without it; never on the info line itself. Widths in the same
// unit as the rectangle; lengths in characters.
[[nodiscard]] int ModeLabelX(const CPrintRect& text, int charWidth, const CLineFormat& format, int infoWidth,
                             int infoLength, int labelLength);
