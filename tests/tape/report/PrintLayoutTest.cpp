// The arithmetic of printed pages, against figures worked out by hand.

#include <gtest/gtest.h>

#include "tape/report/PrintLayout.h"

namespace {

// A 600-dpi printer with letter paper in portrait and a border of 100 pixels
// at the left and top, 100 right and 100 bottom.
CDeviceMetrics LetterAt600()
{
    CDeviceMetrics d;
    d.logPixelsX = d.logPixelsY = 600;
    d.physicalWidth = 5100;
    d.physicalHeight = 6600;
    d.horzRes = 4900;
    d.vertRes = 6400;
    d.physicalOffsetX = d.physicalOffsetY = 100;
    return d;
}

}  // namespace

TEST(PrintLayout, PageMetricsFromTheDevice)
{
    const CPageMetrics m = PageMetricsOf(LetterAt600());
    EXPECT_EQ(m.pageWidth, 8500);
    EXPECT_EQ(m.pageHeight, 11000);
    // (100 - 1) * 1000 / 600 = 165; 100 * 1000 / 600 = 166.67, rounded.
    EXPECT_EQ(m.minMargins, (CMargins{165, 165, 167, 167}));
    EXPECT_EQ(m.printable, (CPrintRect{165, -165, 8333, -10833}));
}

TEST(PrintLayout, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MulDivRounded(1, 1000, 600), 2);
    EXPECT_EQ(MulDivRounded(3, 1, 2), 2);
    EXPECT_EQ(MulDivRounded(-3, 1, 2), -2);
    EXPECT_EQ(MulDivRounded(5, 1, -2), -3);
    EXPECT_EQ(MulDivRounded(1, 1, 3), 0);
    EXPECT_EQ(MulDivRounded(7, 7, 0), 0);
    EXPECT_EQ(MulDivRounded(2000000000, 1000, 1000), 2000000000);  // no overflow on the way
}

struct ClampCase {
    CMargins given;
    CMargins expected;
    bool changed;
};

void PrintTo(const CMargins& m, std::ostream* os) { *os << m.left << ',' << m.top << ',' << m.right << ',' << m.bottom; }
void PrintTo(const ClampCase& c, std::ostream* os)
{
    PrintTo(c.given, os);
    *os << " to ";
    PrintTo(c.expected, os);
}

class ClampTable : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampTable, KeepsMarginsBetweenTheBorderAndThePaper)
{
    const CPageMetrics m = PageMetricsOf(LetterAt600());  // printable 8168 wide, 10668 high
    CMargins margins = GetParam().given;
    EXPECT_EQ(ClampMargins(margins, m), GetParam().changed);
    EXPECT_EQ(margins, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClampTable,
    ::testing::Values(ClampCase{{1000, 1000, 1000, 1000}, {1000, 1000, 1000, 1000}, false},
                      // Below the border: raised to it.
                      ClampCase{{100, 0, -5, 166}, {165, 165, 167, 167}, true},
                      // Exactly the border and exactly the largest: kept.
                      ClampCase{{165, 165, 8335, 10835}, {165, 165, 8335, 10835}, false},
                      // Beyond the border plus the printable size: lowered to it.
                      ClampCase{{8334, 10834, 20000, 10836}, {8333, 10833, 8335, 10835}, true}));

TEST(PrintLayout, StoredMarginsRoundTripThroughPortrait)
{
    const CMargins stored{100, 200, 300, 400};
    const CMargins portrait = LandscapeToPortrait(stored);
    EXPECT_EQ(portrait, (CMargins{400, 100, 200, 300}));
    EXPECT_EQ(PortraitToLandscape(portrait), stored);
    EXPECT_EQ(PortraitToLandscape(CMargins{1, 2, 3, 4}), (CMargins{2, 3, 4, 1}));
    EXPECT_EQ(LandscapeToPortrait(PortraitToLandscape(CMargins{1, 2, 3, 4})), (CMargins{1, 2, 3, 4}));
}

TEST(PrintLayout, TextRectAddsWhatTheMarginsExceedTheBorder)
{
    const CPageMetrics m = PageMetricsOf(LetterAt600());
    const CMargins margins{1000, 500, 1000, 750};
    EXPECT_EQ(TextRect(m.printable, margins, m.minMargins), (CPrintRect{1000, -500, 7500, -10250}));
    // The drawing rectangle of a page starts at the printable corner.
    const CPrintRect draw{0, 0, 8168, -10668};
    EXPECT_EQ(TextRect(draw, margins, m.minMargins), (CPrintRect{835, -335, 7335, -10085}));
}

TEST(PrintLayout, LineWidths)
{
    // 16 bytes in groups of 4: 32 digits and 3 blanks.
    EXPECT_EQ((CLineFormat{16, 4, true}.HexWidth()), 35);
    EXPECT_EQ((CLineFormat{16, 4, true}.LineLength()), 35 + 3 + 16);
    EXPECT_EQ((CLineFormat{16, 4, true}.BufferSize()), 35 + 16 + 4);
    EXPECT_EQ((CLineFormat{10, 4, true}.HexWidth()), 22);
    EXPECT_EQ((CLineFormat{1, 8, true}.HexWidth()), 2);
    // Text only: the record length, whatever the hex settings.
    EXPECT_EQ((CLineFormat{80, 4, false}.LineLength()), 80);
    EXPECT_EQ((CLineFormat{80, 4, false}.BufferSize()), 81);
}

struct DynamicCase {
    int width;
    int charWidth;
    int group;
    bool hex;
    int expected;
};

void PrintTo(const DynamicCase& c, std::ostream* os)
{
    *os << c.width << " wide, char " << c.charWidth << ", groups of " << c.group << (c.hex ? ", hex" : ", text");
}

class DynamicTable : public ::testing::TestWithParam<DynamicCase> {};

TEST_P(DynamicTable, WidestLineThatFits)
{
    const DynamicCase& c = GetParam();
    const int n = DynamicBytesPerLine(c.width, c.charWidth, c.group, c.hex);
    EXPECT_EQ(n, c.expected);
    const int columns = c.charWidth > 0 ? std::max(1, c.width / c.charWidth) : 1;
    if (n > 1) {
        // The whole printed line fits, and one byte more would not.
        EXPECT_LE(kOffsetPrefixLength + (CLineFormat{n, c.group, c.hex}.LineLength()), columns);
        EXPECT_GT(kOffsetPrefixLength + (CLineFormat{n + 1, c.group, c.hex}.LineLength()), columns);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DynamicTable,
    ::testing::Values(
        // 90 columns, groups of 4: 24 bytes take 9 + 53 + 3 + 24 = 89 columns; 25 would take 93.
        DynamicCase{9000, 100, 4, true, 24}, DynamicCase{9099, 100, 4, true, 24},
        // Groups of 1: 9 + 4n + 2 <= 90.
        DynamicCase{9000, 100, 1, true, 19},
        // Text alone: 9 + n <= 90.
        DynamicCase{9000, 100, 4, false, 81},
        // Narrower than any line: 1.
        DynamicCase{500, 100, 4, true, 1}, DynamicCase{50, 100, 4, true, 1}, DynamicCase{1000, 0, 4, true, 1}));

TEST(PrintLayout, ExactPageOfBytesNeedsOnePageAndOneByteMoreTwo)
{
    // R from -1000 down to -7500, lines 167 high: the first data line's top is
    // -1000 - 4 * 167 - 16 = -1684, and (7500 - 1684) / 167 = 34 lines.
    const CPrintRect text{1000, -1000, 10000, -7500};
    const int n = 16;
    const CPageLayout full(text, 167, n, 34 * n);
    EXPECT_EQ(full.LinesPerPage(), 34);
    EXPECT_EQ(full.LineTop(0), -1684);
    EXPECT_EQ(full.InfoTop(), -1350);
    EXPECT_EQ(full.RuleY(), -1183);
    EXPECT_EQ(full.HeaderBottom(), -1167);
    EXPECT_EQ(full.PageCount(), 1);
    EXPECT_EQ(full.LinesOnPage(1), 34);

    const CPageLayout more(text, 167, n, 34 * n + 1);
    EXPECT_EQ(more.PageCount(), 2);
    EXPECT_EQ(more.FirstOffset(2), static_cast<std::uint64_t>(34 * n));
    EXPECT_EQ(more.LinesOnPage(1), 34);
    EXPECT_EQ(more.LinesOnPage(2), 1);
    EXPECT_EQ(more.LinesOnPage(3), 0);

    // The last line fits when its bottom reaches R.bottom exactly.
    const CPageLayout snug(CPrintRect{0, -1000, 100, -1684 - 34 * 167}, 167, n, 1);
    EXPECT_EQ(snug.LinesPerPage(), 34);
    EXPECT_EQ(CPageLayout(CPrintRect{0, -1000, 100, -1684 - 34 * 167 + 1}, 167, n, 1).LinesPerPage(), 33);
}

TEST(PrintLayout, PageTooShortForALineStillCarriesOne)
{
    const CPageLayout layout(CPrintRect{0, -100, 1000, -200}, 167, 16, 100);
    EXPECT_EQ(layout.LinesPerPage(), 1);
    EXPECT_EQ(layout.PageCount(), 7);
    EXPECT_EQ(CPageLayout(CPrintRect{0, -100, 1000, -200}, 167, 16, 0).PageCount(), 0);
}

TEST(PrintLayout, ModeLabelSitsOverTheTextColumnOrInTheRoomBesideTheInfoLine)
{
    const CPrintRect text{1000, -1000, 11000, -7500};  // 100 characters of 100
    // Hex area: 16 bytes, e = 35: x2 = R.left + w * (35 + 16 + 4 - 8 + 2).
    EXPECT_EQ(ModeLabelX(text, 100, CLineFormat{16, 4, true}, 3000, 30, 11), 1000 + 4900);
    // ... but never over the info line.
    EXPECT_EQ(ModeLabelX(text, 100, CLineFormat{16, 4, true}, 5000, 50, 11), 1000 + 5000 + 100);
    // Text only: centred right of the info line: 11000 - 100 * ((100 - 30) / 2 + 11 / 2).
    EXPECT_EQ(ModeLabelX(text, 100, CLineFormat{80, 4, false}, 3000, 30, 11), 11000 - 100 * (35 + 5));
}
