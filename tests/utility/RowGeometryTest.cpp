// The row arithmetic of the block list, without any widget.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "utility/RowGeometry.h"

namespace {

// Rows of 20 pixels in a list this long reach positions past the int32 range, so the cases that
// use it check the 64-bit arithmetic.
constexpr std::int32_t kMaxRows = std::numeric_limits<std::int32_t>::max();

// Most cases: 100 rows of 20 pixels in a viewport 110 high, so five rows are
// wholly in sight and a sixth shows its top half; the top row goes up to 95.
struct View {
    std::int32_t rows = 100;
    int rowHeight = 20;
    int viewport = 110;
    std::int32_t top = 0;

    // Passes rows, row height, viewport height and top row in that order. Each case's designated
    // initialisers override only the fields it names.
    [[nodiscard]] CRowGeometry Geometry() const { return {rows, rowHeight, viewport, top}; }
};

struct RowAtCase {
    const char* what;
    View view;
    int y;
    std::int32_t row;
};

void PrintTo(const RowAtCase& c, std::ostream* os) { *os << c.what; }

class RowGeometryRowAt : public ::testing::TestWithParam<RowAtCase> {};

TEST_P(RowGeometryRowAt, FindsTheRowUnderAHeight)
{
    const RowAtCase& c = GetParam();
    // The expected rows equal top + y / rowHeight while that row exists: with top 95, y 99 gives
    // 99, and y 100 would give 100, past the last row, so the answer is -1. A y above the viewport
    // also gives -1.
    EXPECT_EQ(c.view.Geometry().RowAt(c.y), c.row) << c.what;
}

// Cases are named by index, because the descriptions hold spaces and punctuation that gtest does
// not accept in test names. With kMaxRows and top kMaxRows - 5, y 100 would land on row kMaxRows,
// one past the end.
INSTANTIATE_TEST_SUITE_P(
    Table, RowGeometryRowAt,
    ::testing::Values(RowAtCase{"first pixel of the first row", {}, 0, 0},
                      RowAtCase{"last pixel of the first row", {}, 19, 0},
                      RowAtCase{"first pixel of the second row", {}, 20, 1},
                      RowAtCase{"the partly shown row at the bottom", {}, 109, 5},
                      RowAtCase{"above the viewport", {}, -1, -1},
                      RowAtCase{"scrolled: the top row", {.top = 95}, 0, 95},
                      RowAtCase{"scrolled: the last row", {.top = 95}, 99, 99},
                      RowAtCase{"below the last row", {.top = 95}, 100, -1},
                      RowAtCase{"no rows", {.rows = 0}, 0, -1},
                      RowAtCase{"the largest list, next to last row", {.rows = kMaxRows, .top = kMaxRows - 5}, 80,
                                kMaxRows - 1},
                      RowAtCase{"the largest list, past its end", {.rows = kMaxRows, .top = kMaxRows - 5}, 100, -1}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct PageCase {
    const char* what;
    View view;
    std::int32_t row;
    std::int32_t up;
    std::int32_t down;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class RowGeometryPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(RowGeometryPages, PagesByTheViewportsHeightFromTheFarEdge)
{
    const PageCase& c = GetParam();
    // PageDown moves a viewport height from the row's bottom edge and PageUp from its top edge,
    // and both clamp to 0..rows-1. For row 10, down is (220 - 1 + 110) / 20 = 16 and up is (200 -
    // 110) / 20 = 4.
    EXPECT_EQ(c.view.Geometry().PageUp(c.row), c.up) << c.what;
    EXPECT_EQ(c.view.Geometry().PageDown(c.row), c.down) << c.what;
}

// Page Down: ((row + 1) * 20 - 1 + 110) / 20; Page Up: (row * 20 - 110) / 20.
INSTANTIATE_TEST_SUITE_P(
    Table, RowGeometryPages,
    ::testing::Values(PageCase{"the first row", {}, 0, 0, 6},
                      PageCase{"less than a page from the top", {}, 3, 0, 9},
                      PageCase{"mid-list", {}, 10, 4, 16},
                      PageCase{"the last row", {}, 99, 93, 99},
                      PageCase{"less than a page from the end", {}, 95, 89, 99},
                      PageCase{"a viewport of whole rows", {.viewport = 100}, 10, 5, 15},
                      PageCase{"one row", {.rows = 1}, 0, 0, 0},
                      PageCase{"no rows", {.rows = 0}, 0, -1, -1},
                      PageCase{"the largest list, its last row", {.rows = kMaxRows}, kMaxRows - 1, kMaxRows - 7,
                               kMaxRows - 1},
                      PageCase{"the largest list, its first row", {.rows = kMaxRows}, 0, 0, 6}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct SpanCase {
    const char* what;
    View view;
    std::int32_t first;
    std::int32_t last;
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.what; }

class RowGeometrySight : public ::testing::TestWithParam<SpanCase> {};

TEST_P(RowGeometrySight, MeasuresTheRowsInSightAndAPartlyShownOne)
{
    const SpanCase& c = GetParam();
    // The expected spans run from the top row to top + FullRowsInSight(), clamped to the last row.
    // By default 0 + 5 = 5, the half-shown sixth row. At the end 95 + 5 clips to 99, and a 7-pixel
    // viewport gives 0 + 1 = 1. No rows gives the empty span 0..-1.
    const CRowSpan span = c.view.Geometry().RowsInSight();
    EXPECT_EQ(span.first, c.first) << c.what;
    EXPECT_EQ(span.last, c.last) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RowGeometrySight,
    ::testing::Values(SpanCase{"five whole rows and half a sixth", {}, 0, 5},
                      SpanCase{"scrolled", {.top = 40}, 40, 45},
                      SpanCase{"scrolled to the end", {.top = 95}, 95, 99},
                      SpanCase{"fewer rows than fit", {.rows = 3}, 0, 2},
                      SpanCase{"a viewport lower than a row", {.viewport = 7}, 0, 1},
                      SpanCase{"no rows", {.rows = 0}, 0, -1},
                      SpanCase{"the largest list at its end", {.rows = kMaxRows, .top = kMaxRows - 5}, kMaxRows - 5,
                               kMaxRows - 1}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(RowGeometry, APaintAreaCoversTheRowsItTouches)
{
    const CRowGeometry scrolled = View{.top = 10}.Geometry();
    struct Case {
        int top;
        int bottom;
        std::int32_t first;
        std::int32_t last;
    };
    // Pixel ranges are in viewport coordinates with top row 10: 0..109 covers rows 10-15, a range
    // starting above the viewport begins at the top row, 40..59 lies wholly in row 12, and 39..40
    // straddles rows 11 and 12.
    for (const Case& c : {Case{0, 109, 10, 15}, Case{-5, 19, 10, 10}, Case{40, 59, 12, 12}, Case{39, 40, 11, 12}}) {
        const CRowSpan span = scrolled.RowsIn(c.top, c.bottom);
        EXPECT_EQ(span.first, c.first) << c.top << ".." << c.bottom;
        EXPECT_EQ(span.last, c.last) << c.top << ".." << c.bottom;
    }
    const CRowSpan atEnd = View{.top = 95}.Geometry().RowsIn(0, 109);
    EXPECT_EQ(atEnd.first, 95);
    EXPECT_EQ(atEnd.last, 99);
    const CRowSpan none = View{.rows = 0}.Geometry().RowsIn(0, 109);
    // For an empty list, only an empty span is required, with last below first; not particular
    // values.
    EXPECT_LT(none.last, none.first);
}

struct ScrollCase {
    const char* what;
    View view;
    std::int32_t row;
    CRowGeometry::EScroll hint;
    std::int32_t top;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.what; }

class RowGeometryScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(RowGeometryScroll, BringsARowIntoSight)
{
    const ScrollCase& c = GetParam();
    // EnsureVisible keeps the top row when the row is wholly shown; rows 10-14 are with top 10.
    // Otherwise it scrolls by the least amount: row 15 needs top 11, and row 5 becomes the top.
    EXPECT_EQ(c.view.Geometry().TopRowFor(c.row, c.hint), c.top) << c.what;
}

using S = CRowGeometry::EScroll;
// AtTop and every other hint clamp to MaxTopRow, 95, so row 99 cannot go to the top. AtBottom puts
// row 50 last of five full rows, top 46, and clamps row 2 to 0. AtCenter puts two rows above row
// 50.
INSTANTIATE_TEST_SUITE_P(
    Table, RowGeometryScroll,
    ::testing::Values(ScrollCase{"already in sight", {.top = 10}, 12, S::EnsureVisible, 10},
                      ScrollCase{"the last row wholly in sight", {.top = 10}, 14, S::EnsureVisible, 10},
                      ScrollCase{"the partly shown row comes up", {.top = 10}, 15, S::EnsureVisible, 11},
                      ScrollCase{"above the top", {.top = 10}, 5, S::EnsureVisible, 5},
                      ScrollCase{"the last row", {.top = 10}, 99, S::EnsureVisible, 95},
                      ScrollCase{"at the top", {}, 50, S::AtTop, 50},
                      ScrollCase{"at the top, near the end", {}, 99, S::AtTop, 95},
                      ScrollCase{"at the bottom", {}, 50, S::AtBottom, 46},
                      ScrollCase{"at the bottom, near the start", {}, 2, S::AtBottom, 0},
                      ScrollCase{"in the centre", {}, 50, S::AtCenter, 48},
                      ScrollCase{"the largest list, its last row", {.rows = kMaxRows}, kMaxRows - 1,
                                 S::EnsureVisible, kMaxRows - 5}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(RowGeometry, PlacesRowsAndTheScrollRangeIn64Bits)
{
    const CRowGeometry view = View{.top = 10}.Geometry();
    EXPECT_EQ(view.RowTop(12), 40);
    // RowTop is the signed offset from the viewport's top edge, (row - top) * rowHeight: (12 - 10)
    // * 20 = 40 and (0 - 10) * 20 = -200.
    EXPECT_EQ(view.RowTop(0), -200);
    EXPECT_EQ(view.ClippedRowTop(12), 40);
    EXPECT_EQ(view.ClippedRowTop(0), -20);   // a row above: just out of sight
    EXPECT_EQ(view.ClippedRowTop(99), 130);  // a row below: likewise
    // PixelOffset is top * rowHeight, 10 * 20 = 200. MaxTopRow is rows minus full rows in sight,
    // 100 - 5 = 95, or 0 when everything fits.
    EXPECT_EQ(view.PixelOffset(), 200);
    EXPECT_EQ(view.FullRowsInSight(), 5);
    EXPECT_EQ(view.MaxTopRow(), 95);

    const CRowGeometry largest = View{.rows = kMaxRows, .top = kMaxRows - 5}.Geometry();
    EXPECT_EQ(largest.MaxTopRow(), kMaxRows - 5);
    // (kMaxRows - 5) * 20 exceeds int, so PixelOffset stops at the int maximum, while RowTop
    // returns the exact 64-bit product.
    EXPECT_EQ(largest.PixelOffset(), std::numeric_limits<int>::max());
    EXPECT_EQ(View{.rows = kMaxRows}.Geometry().RowTop(kMaxRows - 1), std::int64_t{kMaxRows - 1} * 20);
    // A row far below the viewport clips to viewport + rowHeight, 110 + 20 = 130, just as in the
    // small list.
    EXPECT_EQ(View{.rows = kMaxRows}.Geometry().ClippedRowTop(kMaxRows - 1), 130);

    EXPECT_EQ(View{.rows = 3}.Geometry().MaxTopRow(), 0);
    // A viewport lower than a row still pages by one.
    EXPECT_EQ(View{.viewport = 7}.Geometry().FullRowsInSight(), 1);
}

TEST(RowGeometry, BringsOutOfRangeValuesIntoRange)
{
    // A negative row count, a zero row height and a negative viewport are brought into range: no
    // rows, a height of 1, and at least one full row in sight.
    const CRowGeometry odd(-3, 0, -5, 0);
    EXPECT_EQ(odd.RowCount(), 0);
    EXPECT_EQ(odd.RowHeight(), 1);
    EXPECT_EQ(odd.FullRowsInSight(), 1);
    EXPECT_EQ(odd.RowAt(0), -1);
}

}  // namespace
