// The line and cell arithmetic of the hex dump, without any widget.

#include <gtest/gtest.h>

#include "utility/widgets/HexLayout.h"

namespace {

struct ColumnCase {
    int bytesPerLine;
    int group;
    bool showHex;
    int index;
    int hexColumn;
    int textColumn;
    int totalColumns;
};

void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << "byte " << c.index << " of " << c.bytesPerLine << ", groups of " << c.group << (c.showHex ? ", hex" : ", text");
}

class HexLayoutColumns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(HexLayoutColumns, PlacesBytesInCells)
{
    const ColumnCase c = GetParam();
    const CHexLayout layout(1000, c.bytesPerLine, c.group, c.showHex);
    if (c.showHex) {
        EXPECT_EQ(layout.HexColumn(c.index), c.hexColumn);
    }
    EXPECT_EQ(layout.TextColumn(c.index), c.textColumn);
    EXPECT_EQ(layout.TotalColumns(), c.totalColumns);
}

// Offset "00000000" and two blanks take cells 0..9; 16 bytes in groups of 4
// take 35 cells (10..44), two blanks, then 16 text cells from 47.
INSTANTIATE_TEST_SUITE_P(Table, HexLayoutColumns,
                         ::testing::Values(ColumnCase{16, 4, true, 0, 10, 47, 63},
                                           ColumnCase{16, 4, true, 3, 16, 50, 63},
                                           ColumnCase{16, 4, true, 4, 19, 51, 63},
                                           ColumnCase{16, 4, true, 15, 43, 62, 63},
                                           ColumnCase{16, 4, true, 16, 45, 63, 63},  // after the last byte
                                           ColumnCase{8, 1, true, 2, 16, 37, 43},
                                           ColumnCase{8, 8, true, 7, 24, 35, 36},
                                           ColumnCase{80, 4, false, 0, 0, 10, 90},
                                           ColumnCase{80, 4, false, 79, 0, 89, 90}));

struct LineCase {
    std::int64_t length;
    int bytesPerLine;
    std::int64_t lines;
    std::int64_t pos;
    std::int64_t caretLine;
    int caretIndex;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << "at " << c.pos << " of " << c.length << ", " << c.bytesPerLine << " a line"; }

class HexLayoutLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(HexLayoutLines, CountsLinesAndPlacesTheCaret)
{
    const LineCase c = GetParam();
    const CHexLayout layout(c.length, c.bytesPerLine, 4, true);
    EXPECT_EQ(layout.LineCount(), c.lines);
    const CHexCell cell = layout.CellOfPos(c.pos);
    EXPECT_EQ(cell.line, c.caretLine);
    EXPECT_EQ(cell.index, c.caretIndex);
}

INSTANTIATE_TEST_SUITE_P(Table, HexLayoutLines,
                         ::testing::Values(LineCase{0, 16, 1, 0, 0, 0},        // empty: one line for the caret
                                           LineCase{1, 16, 1, 1, 0, 1},
                                           LineCase{16, 16, 1, 16, 0, 16},     // end of a full last line stays on it
                                           LineCase{17, 16, 2, 16, 1, 0},      // start of the second line
                                           LineCase{17, 16, 2, 17, 1, 1},
                                           LineCase{2097152, 16, 131072, 2097151, 131071, 15},
                                           LineCase{200, 80, 3, 160, 2, 0},
                                           LineCase{100, 16, 7, 500, 6, 4}));  // past the end: clamped

TEST(HexLayout, BringsOutOfRangeValuesIntoRange)
{
    const CHexLayout zero(-5, 0, 0, true);
    EXPECT_EQ(zero.Length(), 0);
    EXPECT_EQ(zero.BytesPerLine(), 1);
    EXPECT_EQ(zero.BytesPerGroup(), 1);

    const CHexLayout wideGroup(100, 16, 40, true);  // group above the line width
    EXPECT_EQ(wideGroup.BytesPerGroup(), 16);
    EXPECT_EQ(wideGroup.HexWidth(), 32);

    const CHexLayout tooWide(100, 1000, 4, true);
    EXPECT_EQ(tooWide.BytesPerLine(), 255);
}

TEST(HexLayout, FitsWholeGroupsIntoTheWidth)
{
    // A line of g groups of 4 needs 11 + 13 * g cells.
    EXPECT_EQ(CHexLayout::FitBytesPerLine(11 + 13 * 4, 4), 16);
    EXPECT_EQ(CHexLayout::FitBytesPerLine(11 + 13 * 4 - 1, 4), 12);
    EXPECT_EQ(CHexLayout::FitBytesPerLine(11 + 13 * 4 + 12, 4), 16);
    EXPECT_EQ(CHexLayout::FitBytesPerLine(0, 4), 4);         // at least one group
    EXPECT_EQ(CHexLayout::FitBytesPerLine(100000, 4), 252);  // at most 255 bytes, whole groups
    EXPECT_EQ(CHexLayout::FitBytesPerLine(100000, 1), 255);
    EXPECT_EQ(CHexLayout::FitBytesPerLine(100000, 200), 200);
    for (int columns : {20, 63, 64, 120, 333}) {
        const int bpl = CHexLayout::FitBytesPerLine(columns, 3);
        const CHexLayout layout(1, bpl, 3, true);
        if (bpl > 3) {
            EXPECT_LE(layout.TotalColumns(), columns) << columns;
        }
        EXPECT_EQ(bpl % 3, 0);
    }
}

struct HitCase {
    double column;
    std::int64_t line;
    std::int64_t pos;
    EHexArea area;
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << "column " << c.column << " line " << c.line; }

class HexLayoutHits : public ::testing::TestWithParam<HitCase> {};

// 40 bytes, 16 a line in groups of 4: hex digits of byte i of a line at
// 10 + 2i + i/4, text at 47 + i.
TEST_P(HexLayoutHits, FindsPositionAndArea)
{
    const HitCase c = GetParam();
    const CHexLayout layout(40, 16, 4, true);
    const CHexHit hit = layout.HitTest(c.column, c.line);
    EXPECT_EQ(hit.pos, c.pos) << c.column << "," << c.line;
    EXPECT_EQ(hit.area, c.area) << c.column << "," << c.line;
}

INSTANTIATE_TEST_SUITE_P(Table, HexLayoutHits,
                         ::testing::Values(HitCase{10.2, 0, 0, EHexArea::Hex},     // first digit of byte 0
                                           HitCase{11.6, 0, 0, EHexArea::Hex},     // second digit: the same byte
                                           HitCase{12.1, 0, 1, EHexArea::Hex},     // first digit of byte 1
                                           HitCase{19.0, 0, 4, EHexArea::Hex},     // first digit of group 1
                                           HitCase{47.9, 0, 0, EHexArea::Text},    // right half of a character
                                           HitCase{18.5, 0, 4, EHexArea::Hex},     // the blank after group 0
                                           HitCase{19.1, 1, 20, EHexArea::Hex},
                                           HitCase{2.0, 1, 16, EHexArea::Hex},     // offset column: line start
                                           HitCase{47.2, 0, 0, EHexArea::Text},
                                           HitCase{49.6, 0, 2, EHexArea::Text},
                                           HitCase{90.0, 0, 16, EHexArea::Text},   // right of the line
                                           HitCase{90.0, 2, 40, EHexArea::Text},   // short last line
                                           HitCase{30.0, 2, 40, EHexArea::Hex},    // beyond its 8 bytes
                                           HitCase{50.0, 9, 40, EHexArea::Text},   // below the last line
                                           HitCase{20.0, -1, 0, EHexArea::Hex}));  // above the first

TEST(HexLayout, TextOnlyHitsAreInTheTextArea)
{
    const CHexLayout layout(200, 80, 4, false);
    const CHexHit hit = layout.HitTest(15.2, 1);
    EXPECT_EQ(hit.area, EHexArea::Text);
    EXPECT_EQ(hit.pos, 85);
}

}  // namespace
