// The hex edit control on the offscreen platform: caret and selection with
// keys and mouse, areas, copying, code pages, and painting only what shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <vector>

#include "utility/widgets/HexEdit.h"

namespace {

// Each byte holds the low eight bits of its offset, so a value shows its position: Counting(100)
// ends with 99, and byte 300 would hold 44.
std::vector<std::uint8_t> Counting(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

class HexEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit.resize(900, 400);
        edit.show();
        edit.setFocus();
        // processEvents handles the pending show and focus before tests send keys or clicks.
        QApplication::processEvents();
    }

    // Fixed width of bytesPerLine bytes in groups, hex area shown or not.
    void Format(int bytesPerLine, int group, bool showHex, int textCP = 0)
    {
        // Only masked members are applied, so data and colours set earlier stay.
        HEXEDITFMT fmt;
        fmt.dwMask = HEF_STYLE | HEF_BYTESPERLINE | HEF_BYTESPERGROUP | HEF_TEXTCP;
        fmt.dwStyle = HES_BASE | (showHex ? HES_HEXAREA : 0);
        fmt.nBytesPerLine = static_cast<std::uint8_t>(bytesPerLine);
        fmt.nBytesPerGroup = static_cast<std::uint8_t>(group);
        fmt.nTextCP = textCP;
        edit.SetFormat(fmt);
    }

    void Show(const std::vector<std::uint8_t>& bytes)
    {
        // HEF_DATA alone swaps the bytes and leaves layout and style; the control keeps its own
        // copy, as KeepsItsOwnCopyOfTheBytes checks.
        HEXEDITFMT fmt;
        fmt.dwMask = HEF_DATA;
        fmt.pData = bytes.data();
        fmt.nDataLen = static_cast<std::int64_t>(bytes.size());
        fmt.nPos1 = -1;
        edit.SetFormat(fmt);
    }

    std::pair<std::int64_t, std::int64_t> Sel() const
    {
        // Anchor then caret, unsorted: a backward selection comes back with the first value
        // larger.
        std::int64_t a = 0, b = 0;
        edit.GetSelRange(&a, &b);
        return {a, b};
    }

    // A point inside the left half of the cell of byte `index` of `line`.
    QPoint ByteCell(std::int64_t line, int index, bool textArea) const
    {
        // CellOrigin turns a cell column into pixels; toPoint rounds it, and the one-pixel step
        // right keeps the point out of the previous cell.
        const CHexLayout layout = edit.Layout();
        const int column = textArea ? layout.TextColumn(index) : layout.HexColumn(index);
        return (edit.CellOrigin(column, line) + QPointF(1, edit.CellSize().height() / 2)).toPoint();
    }

    CHexEdit edit;
};

TEST_F(HexEditTest, KeysMoveTheCaretAndShiftSelects)
{
    Format(16, 4, true);
    Show(Counting(100));
    // The caret starts at 0; Right gives 1 and Down adds a line of 16: 17.
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{17}, std::int64_t{17}));
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{17}, std::int64_t{19}));
    QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{17}, std::int64_t{32}));
    // Without Shift the selection collapses at 100, one past the last byte.
    QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{100}, std::int64_t{100}));
    QTest::keyClick(&edit, Qt::Key_Right);  // stays at the end
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{100}, std::int64_t{100}));
    QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{0}, std::int64_t{0}));
    EXPECT_FALSE(edit.HasSelection());
}

TEST_F(HexEditTest, BackwardSelectionKeepsStartAfterEnd)
{
    Format(16, 4, true);
    Show(Counting(100));
    edit.SetSelArea(40, 40, 0, false);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    // Five Shift+Left take the caret from 40 to 35, Shift+Up a line back to 19; the anchor stays
    // at 40.
    QTest::keyClick(&edit, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{40}, std::int64_t{19}));
    // GetSel gives the same unordered pair in 32 bits; only GetOrderedSel puts the lower end
    // first.
    std::int32_t s = 0, e = 0;
    edit.GetSel(&s, &e);
    EXPECT_EQ(s, 40);
    EXPECT_EQ(e, 19);
    std::int64_t from = 0, to = 0;
    edit.GetOrderedSel(&from, &to);
    EXPECT_EQ(from, 19);
    EXPECT_EQ(to, 40);
}

TEST_F(HexEditTest, TabAndShiftTabSwitchAreasKeepingTheSelection)
{
    Format(16, 4, true);
    Show(Counting(64));
    edit.SetSelArea(3, 9, 0, false);
    // Tab switches the caret to the text area instead of moving focus, and the selection 3..9
    // survives.
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(edit.CaretArea(), EHexArea::Text);
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{3}, std::int64_t{9}));
    EXPECT_TRUE(edit.hasFocus());  // Tab did not leave the control
    QTest::keyClick(&edit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(edit.CaretArea(), EHexArea::Hex);
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{3}, std::int64_t{9}));

    Format(16, 4, false);  // text only: the hex area cannot take the caret
    QTest::keyClick(&edit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(edit.CaretArea(), EHexArea::Text);
}

TEST_F(HexEditTest, MouseClickPicksAreaAndDragSelectsBothWays)
{
    Format(16, 4, true);
    Show(Counting(100));
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, ByteCell(2, 5, true));
    EXPECT_EQ(edit.CaretArea(), EHexArea::Text);
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{37}, std::int64_t{37}));

    // The press is on byte 22; dragging back to byte 2 puts the anchor after it, at 23.
    QTest::mousePress(edit.viewport(), Qt::LeftButton, {}, ByteCell(1, 6, false));
    QTest::mouseMove(edit.viewport(), ByteCell(0, 2, false));
    QTest::mouseRelease(edit.viewport(), Qt::LeftButton, {}, ByteCell(0, 2, false));
    EXPECT_EQ(edit.CaretArea(), EHexArea::Hex);
    // Both the pressed byte and the byte under the mouse are selected.
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{23}, std::int64_t{2}));

    // Shift+click on byte 48 keeps the anchor at 23 and, running forward now, puts the caret after
    // the clicked byte: 49.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::ShiftModifier, ByteCell(3, 0, false));
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{23}, std::int64_t{49}));
    // A forward drag from byte 4 to byte 6 ends at 7, after the byte under the mouse.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, ByteCell(0, 4, false));
    QTest::mousePress(edit.viewport(), Qt::LeftButton, {}, ByteCell(0, 4, false));
    QTest::mouseMove(edit.viewport(), ByteCell(0, 6, false));
    QTest::mouseRelease(edit.viewport(), Qt::LeftButton, {}, ByteCell(0, 6, false));
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{4}, std::int64_t{7}));
}

TEST_F(HexEditTest, SelectAllAndSelectionRangesAreClamped)
{
    Format(16, 4, true);
    Show(Counting(300));
    edit.SetSel(0, -1, false);
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{0}, std::int64_t{300}));
    // 999 is clamped to the length 300, and area 1 puts the caret in the text area.
    edit.SetSelArea(250, 999, 1, true);
    EXPECT_EQ(Sel(), std::make_pair(std::int64_t{250}, std::int64_t{300}));
    EXPECT_EQ(edit.CaretArea(), EHexArea::Text);
}

TEST_F(HexEditTest, CopiesHexAsShownAndTextAsOneRun)
{
    Format(8, 4, true);
    std::vector<std::uint8_t> bytes = Counting(20);
    for (int i = 0; i < 20; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('A' + i);
    Show(bytes);
    edit.SetSelArea(12, 2, 0, false);  // backwards, bytes 2..11
    edit.CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "4344 45464748\r\n494A4B4C");

    // The same bytes from the text area come out as one string, with no line break.
    edit.SetSelArea(2, 12, 1, false);
    edit.CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "CDEFGHIJKL");
}

struct CodePageCase {
    int codePage;
    std::uint8_t byte;
    char16_t shown;
};

void PrintTo(const CodePageCase& c, std::ostream* os) { *os << "byte " << static_cast<int>(c.byte) << " in code page " << c.codePage; }

class HexEditCodePages : public HexEditTest, public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(HexEditCodePages, ShowsTheCharacterOfThePage)
{
    const CodePageCase c = GetParam();
    Format(16, 4, true, c.codePage);
    Show({c.byte, 0x00});
    const QString line = edit.LineText(0);
    const int column = edit.Layout().TextColumn(0);
    // LineText is indexed by cell column, so TextColumn(0) picks byte 0's character and
    // HexColumn(0) its first digit.
    ASSERT_GT(line.size(), column);
    EXPECT_EQ(line[column].unicode(), c.shown) << "page " << c.codePage << " byte " << int(c.byte);
    // Base 16, padded to two with '0', upper-cased: 0x0A gives 0A.
    EXPECT_EQ(line.mid(edit.Layout().HexColumn(0), 2).toStdString(),
              QStringLiteral("%1").arg(c.byte, 2, 16, QLatin1Char('0')).toUpper().toStdString());
}

// 0x5A is '!' in page 37 but ']' in page 500, and 0x9F is the euro sign in 924 and 20924 but
// U+00A4 in 37 and 1047.
INSTANTIATE_TEST_SUITE_P(Table, HexEditCodePages,
                         ::testing::Values(CodePageCase{0, 0x41, u'A'}, CodePageCase{0, 0x80, u'\u20AC'},
                                           CodePageCase{0, 0x0A, u'.'}, CodePageCase{37, 0xC1, u'A'},
                                           CodePageCase{37, 0x5A, u'!'}, CodePageCase{37, 0xBA, u'['},
                                           CodePageCase{37, 0x9F, u'\u00A4'}, CodePageCase{37, 0x00, u'.'},
                                           CodePageCase{500, 0x5A, u']'}, CodePageCase{500, 0x4F, u'!'},
                                           CodePageCase{1047, 0xAD, u'['}, CodePageCase{1047, 0x9F, u'\u00A4'},
                                           CodePageCase{924, 0x9F, u'\u20AC'}, CodePageCase{20924, 0x9F, u'\u20AC'},
                                           CodePageCase{20924, 0xC1, u'A'},
                                           CodePageCase{4711, 0x80, u'\u20AC'}));  // unknown: ANSI

TEST_F(HexEditTest, DynamicWidthFollowsTheWindowInWholeGroups)
{
    HEXEDITFMT fmt;
    // No bytes per line are given: with HES_DYNAMICBPL the control derives them from the width.
    fmt.dwMask = HEF_STYLE | HEF_BYTESPERGROUP;
    fmt.dwStyle = HES_BASE | HES_HEXAREA | HES_DYNAMICBPL;
    fmt.nBytesPerGroup = 4;
    edit.SetFormat(fmt);
    Show(Counting(1000));
    const int columns = edit.VisibleColumns();
    HEXEDITFMT out;
    edit.GetFormat(out);
    // A cell stays free for the caret after the line's last character.
    EXPECT_EQ(out.nBytesPerLine, CHexLayout::FitBytesPerLine(columns - 1, 4));
    // A maximum of 0 means the line fits without horizontal scrolling.
    EXPECT_EQ(edit.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(out.nBytesPerLine % 4, 0);

    // Half the width must give fewer bytes per line, with every column still inside the viewport.
    edit.resize(edit.width() / 2, edit.height());
    QApplication::processEvents();
    HEXEDITFMT narrow;
    edit.GetFormat(narrow);
    EXPECT_LT(narrow.nBytesPerLine, out.nBytesPerLine);
    EXPECT_LE(edit.Layout().TotalColumns() * edit.CellSize().width(), edit.viewport()->width());
}

TEST_F(HexEditTest, GetFormatReportsWhatSetFormatApplied)
{
    HEXEDITFMT fmt;
    fmt.dwMask = HEF_STYLE | HEF_BYTESPERLINE | HEF_BYTESPERGROUP | HEF_TEXTCP | HEF_ASCIICP | HEF_AUX | HEF_COLORS;
    fmt.dwStyle = HES_BASE | HES_HEXAREA;
    fmt.nBytesPerLine = 24;
    fmt.nBytesPerGroup = 8;
    fmt.nTextCP = 500;
    fmt.nAux = 3;
    fmt.crText = 0x00112233;
    fmt.crSelBack = 0x00AABBCC;
    edit.SetFormat(fmt);
    // A mask without a member leaves it alone.
    HEXEDITFMT partial;
    partial.dwMask = HEF_BYTESPERGROUP;
    partial.nBytesPerGroup = 2;
    // 99 lies outside the mask, so 24 stays while the group drops from 8 to 2.
    partial.nBytesPerLine = 99;
    edit.SetFormat(partial);

    HEXEDITFMT out;
    edit.GetFormat(out);
    EXPECT_EQ(out.dwStyle, HES_BASE | HES_HEXAREA);
    EXPECT_EQ(out.nBytesPerLine, 24);
    EXPECT_EQ(out.nBytesPerGroup, 2);
    EXPECT_EQ(out.nTextCP, 500);
    EXPECT_EQ(out.nAux, 3);
    EXPECT_EQ(out.crText, 0x00112233u);
    EXPECT_EQ(out.crSelBack, 0x00AABBCCu);
    EXPECT_TRUE(edit.IsEmpty());
}

TEST_F(HexEditTest, KeepsItsOwnCopyOfTheBytes)
{
    Format(16, 4, true);
    std::vector<std::uint8_t> bytes = Counting(50);
    Show(bytes);
    bytes.assign(bytes.size(), 0xEE);  // the owner reuses its buffer
    std::vector<std::uint8_t> out(80, 0);
    // CopyDataOut copies at most the given size and returns the count; out[49] holds 49 from
    // Counting, not the later 0xEE.
    EXPECT_EQ(edit.CopyDataOut(out.data(), static_cast<std::int64_t>(out.size())), 50);
    EXPECT_EQ(out[49], 49);
    EXPECT_EQ(edit.CopyDataOut(out.data(), 10), 10);
}

TEST_F(HexEditTest, PaintsOnlyTheVisibleLinesOfABigBlock)
{
    Format(16, 4, true);
    // 2 << 20 = 2097152 bytes at 16 a line make 131072 lines, far more than one paint may format.
    std::vector<std::uint8_t> big(2u << 20);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7);
    Show(big);
    ASSERT_EQ(edit.Layout().LineCount(), 131072);
    edit.viewport()->repaint();
    EXPECT_GT(edit.LinesFormattedByLastPaint(), 0);
    EXPECT_LE(edit.LinesFormattedByLastPaint(), edit.VisibleLines() + 1);

    // Ctrl+End scrolls the last line to the bottom, so the first visible line is 131072 minus the
    // visible lines.
    QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(edit.FirstVisibleLine(), 131072 - edit.VisibleLines());
    edit.viewport()->repaint();
    EXPECT_LE(edit.LinesFormattedByLastPaint(), edit.VisibleLines() + 1);
    const QString last = edit.LineText(131071);
    EXPECT_TRUE(last.startsWith(QStringLiteral("001FFFF0"))) << last.toStdString();
}

TEST_F(HexEditTest, EmptyControlPaintsNothingAndCopiesNothing)
{
    Show({});
    edit.viewport()->repaint();
    // The empty layout still has one line for the caret, as HexLayoutLines checks, yet no line is
    // formatted.
    EXPECT_EQ(edit.LinesFormattedByLastPaint(), 0);
    edit.SetSel(0, -1, false);
    EXPECT_FALSE(edit.HasSelection());
    // Presetting the clipboard tells an untouched clipboard apart from one overwritten with empty
    // text.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    edit.CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before");
}

}  // namespace
