#pragma once
// Where the rows of a list sit when every row is one height and the view
// scrolls by whole rows: the row at a point, the rows a strip of the view
// touches, where a row must scroll to be seen, and page moves. Plain
// arithmetic, no widgets, so that hit testing, painting and paging can be
// checked without a display; counted in 64 bits where rows times the row
// height pass 2^31 on the largest tapes.

#include <cstdint>

// Rows first..last, both included; empty when last < first.
struct CRowSpan {
    std::int32_t first = 0;
    std::int32_t last = -1;
};

class CRowGeometry {
public:
    // Where a row is brought into sight.
    enum class EScroll { EnsureVisible, AtTop, AtBottom, AtCenter };

    // rowCount rows of rowHeight pixels in a viewport viewportHeight high
    // whose first row in sight is topRow. Out-of-range values are brought into
    // range: a negative count or height 0, a row height of at least 1.
    CRowGeometry(std::int32_t rowCount, int rowHeight, int viewportHeight, std::int32_t topRow);

    [[nodiscard]] std::int32_t RowCount() const { return m_rowCount; }
    [[nodiscard]] std::int32_t LastRow() const { return m_rowCount - 1; }
    [[nodiscard]] int RowHeight() const { return m_rowHeight; }
    [[nodiscard]] std::int32_t TopRow() const { return m_topRow; }

    // Rows wholly in sight, at least 1 so that paging always moves.
    [[nodiscard]] int FullRowsInSight() const;
    // The largest first row in sight: the last rows fill the viewport, but a
    // partly shown row below them never hides them.
    [[nodiscard]] std::int32_t MaxTopRow() const;
    // The vertical scroll position in pixels, at most INT32_MAX.
    [[nodiscard]] int PixelOffset() const;

    // Viewport height of the top of row (negative above the viewport).
    [[nodiscard]] std::int64_t RowTop(std::int32_t row) const;
    // RowTop kept within a row beyond either edge of the viewport, so that a
    // far row gives a rectangle that fits in an int and is out of sight.
    [[nodiscard]] int ClippedRowTop(std::int32_t row) const;
    // The row at viewport height y, or -1 above the viewport and below the
    // last row.
    [[nodiscard]] std::int32_t RowAt(int y) const;
    // The rows that viewport heights top..bottom touch (a paint area); heights
    // above the viewport count as its top, rows past the last as the last.
    // Empty without rows.
    [[nodiscard]] CRowSpan RowsIn(int top, int bottom) const;
    // The rows to measure for what the user sees: from the top row the rows
    // wholly in sight and the one below them, which may show in part.
    [[nodiscard]] CRowSpan RowsInSight() const;

    // The first row in sight that brings row into sight as hint asks, within
    // 0..MaxTopRow(). EnsureVisible keeps the top row when row is already
    // wholly in sight.
    [[nodiscard]] std::int32_t TopRowFor(std::int32_t row, EScroll hint) const;
    // The row Page Up (Page Down) moves to from row: the viewport's height
    // in rows measured from the far edge of row, kept within the rows. -1
    // without rows.
    [[nodiscard]] std::int32_t PageUp(std::int32_t row) const;
    [[nodiscard]] std::int32_t PageDown(std::int32_t row) const;

private:
    [[nodiscard]] std::int32_t ClampToRows(std::int64_t row) const;

    std::int32_t m_rowCount;
    int m_rowHeight;
    int m_viewportHeight;
    std::int32_t m_topRow;
};
