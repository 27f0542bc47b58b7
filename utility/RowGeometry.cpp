/*
 * Does all of the row arithmetic from the four values the constructor clamps: row count, row
 * height, viewport height and top row. Products of row numbers and the row height are worked out
 * in 64 bits before any narrowing. The top row is kept as given; only TopRowFor and the page moves
 * clamp their results.
 */
#include "utility/RowGeometry.h"

#include <algorithm>
#include <limits>

CRowGeometry::CRowGeometry(std::int32_t rowCount, int rowHeight, int viewportHeight, std::int32_t topRow)
    : m_rowCount(std::max<std::int32_t>(rowCount, 0)),
      m_rowHeight(std::max(rowHeight, 1)),
      m_viewportHeight(std::max(viewportHeight, 0)),
      m_topRow(topRow)
{
}

int CRowGeometry::FullRowsInSight() const
{
    // With a viewport of 100 pixels and rows of 16, 6 rows are wholly in sight.
    return std::max(1, m_viewportHeight / m_rowHeight);
}

std::int32_t CRowGeometry::MaxTopRow() const
{
    // With 50 rows, 16 high, in a viewport 100 high, the top row is at most 50 - 6 = 44.
    return std::max(0, m_rowCount - m_viewportHeight / m_rowHeight);
}

int CRowGeometry::PixelOffset() const
{
    const std::int64_t offset = static_cast<std::int64_t>(m_topRow) * m_rowHeight;
    return static_cast<int>(std::min<std::int64_t>(offset, std::numeric_limits<int>::max()));
}

std::int64_t CRowGeometry::RowTop(std::int32_t row) const
{
    return (static_cast<std::int64_t>(row) - m_topRow) * m_rowHeight;
}

int CRowGeometry::ClippedRowTop(std::int32_t row) const
{
    const std::int64_t limit = static_cast<std::int64_t>(m_viewportHeight) + m_rowHeight;
    // The clamp keeps every row top between one row above the viewport and one row below it.
    return static_cast<int>(std::clamp<std::int64_t>(RowTop(row), -m_rowHeight, limit));
}

std::int32_t CRowGeometry::RowAt(int y) const
{
    if (y < 0)
        return -1;
    const std::int64_t row = static_cast<std::int64_t>(m_topRow) + y / m_rowHeight;
    // Below the last row, and always with no rows, since LastRow is then -1, the result is -1.
    return row <= LastRow() ? static_cast<std::int32_t>(row) : -1;
}

CRowSpan CRowGeometry::RowsIn(int top, int bottom) const
{
    if (m_rowCount == 0)
        return {};
    const auto rowOf = [this](int y) {
        // Negative heights count as 0, and every height past the last row gives the last row.
        return std::min<std::int64_t>(LastRow(), static_cast<std::int64_t>(m_topRow) + std::max(0, y) / m_rowHeight);
    };
    return {static_cast<std::int32_t>(rowOf(top)), static_cast<std::int32_t>(rowOf(bottom))};
}

CRowSpan CRowGeometry::RowsInSight() const
{
    if (m_rowCount == 0)
        return {};
    // FullRowsInSight is added without subtracting one, which takes in the row below the full
    // ones, capped at the last row.
    const std::int64_t end = std::min<std::int64_t>(LastRow(), static_cast<std::int64_t>(m_topRow) + FullRowsInSight());
    return {m_topRow, static_cast<std::int32_t>(end)};
}

std::int32_t CRowGeometry::TopRowFor(std::int32_t row, EScroll hint) const
{
    const std::int64_t full = FullRowsInSight();
    std::int64_t top = m_topRow;
    switch (hint) {
    case EScroll::EnsureVisible:
        if (row < m_topRow)
            top = row;
        else if (row >= m_topRow + full)
            top = row - full + 1;
        break;
    case EScroll::AtTop: top = row; break;
    case EScroll::AtBottom: top = row - full + 1; break;
    // With 6 full rows, row 20 goes to top 18, leaving 2 rows above it and 3 below.
    case EScroll::AtCenter: top = row - (full - 1) / 2; break;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(top, 0, MaxTopRow()));
}

std::int32_t CRowGeometry::ClampToRows(std::int64_t row) const
{
    if (m_rowCount == 0)
        return -1;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, LastRow()));
}

std::int32_t CRowGeometry::PageUp(std::int32_t row) const
{
    // Division truncates towards zero: a page above the first row is row 0.
    return ClampToRows((static_cast<std::int64_t>(row) * m_rowHeight - m_viewportHeight) / m_rowHeight);
}

// Rows 16 high in a viewport of 100: from row 20, Page Down gives (21 * 16 - 1 + 100) / 16 = 27
// and Page Up (320 - 100) / 16 = 13; from row 0 Page Up gives -100 / 16 = -6, which the clamp
// makes 0.
std::int32_t CRowGeometry::PageDown(std::int32_t row) const
{
    return ClampToRows(((static_cast<std::int64_t>(row) + 1) * m_rowHeight - 1 + m_viewportHeight) / m_rowHeight);
}
