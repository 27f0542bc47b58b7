// The report text view: its table of lines, decoding, the text between two
// places with the report's own line ends, the point-to-place arithmetic, and
// the widget's scrolling, selection and copying.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/browser/dialogs/DialogsFixture.h"
#include "utility/widgets/BackgroundClipboard.h"
#include "utility/widgets/ReportLineIndex.h"
#include "utility/widgets/ReportTextView.h"

namespace dialogsfix {
namespace {

// ends holds each line's own terminator; the last line always has an empty one.
struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    std::vector<std::string> ends;
    std::size_t longest;
};

// Empty text is one empty line. A trailing CRLF opens a final empty line, and a lone LF ends a
// line. A lone CR is kept inside the line and counts toward its length, so "a\rb" is 3 long.
// Asking for the line past the last one gives empty bytes.
TEST(ReportLineIndexTest, SplitsAtEveryLineEnd)
{
    const LinesCase cases[] = {
        {"empty", "", {""}, {""}, 0},
        {"one line", "abc", {"abc"}, {""}, 3},
        {"ends with CRLF", "abc\r\n", {"abc", ""}, {"\r\n", ""}, 3},
        {"two lines", "ab\r\ncdef", {"ab", "cdef"}, {"\r\n", ""}, 4},
        {"blank lines", "\r\n\r\nx\r\n", {"", "", "x", ""}, {"\r\n", "\r\n", "\r\n", ""}, 1},
        {"lone LF", "a\nbb\r\nc", {"a", "bb", "c"}, {"\n", "\r\n", ""}, 2},
        {"lone CR stays", "a\rb\r\n", {"a\rb", ""}, {"\r\n", ""}, 3},
    };
    for (const auto& c : cases) {
        const CReportLineIndex index(c.text);
        ASSERT_EQ(index.LineCount(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(index.LineBytes(i), c.lines[i]) << c.name << " line " << i;
            EXPECT_EQ(index.LineEnd(i), c.ends[i]) << c.name << " line " << i;
        }
        EXPECT_EQ(index.LongestLine(), c.longest) << c.name;
        EXPECT_EQ(index.LineBytes(c.lines.size()), "") << c.name;
    }
}

// A whole line is taken as UTF-8 only if every sequence in it is valid. Otherwise each byte maps
// on its own through Windows-1252.
TEST(ReportLineIndexTest, DecodesUtf8WhereValidElseWindows1252)
{
    EXPECT_EQ(CReportLineIndex::Decode("plain"), u"plain");
    EXPECT_EQ(CReportLineIndex::Decode("/tmp/Caf\xC3\xA9.aws"), u"/tmp/Caf\u00E9.aws");
    EXPECT_EQ(CReportLineIndex::Decode("\xF0\x9F\x93\xBC"), u"\U0001F4FC");
    // Not UTF-8: Windows-1252, where 0x80 is the euro sign.
    EXPECT_EQ(CReportLineIndex::Decode("\xE9t\xE9 \x80"), u"\u00E9t\u00E9 \u20AC");
    // An overlong "/" and an encoded surrogate are not UTF-8 either.
    EXPECT_EQ(CReportLineIndex::Decode("\xC0\xAF"), u"\u00C0\u00AF");
    EXPECT_EQ(CReportLineIndex::Decode("\xED\xA0\x80"), u"\u00ED\u00A0\u20AC");
    // A line is decoded on its own: a bad byte in one leaves the next UTF-8.
    const CReportLineIndex index(std::string("\xE9\r\n\xC3\xA9"));
    EXPECT_EQ(index.LineText(0), u"\u00E9");
    EXPECT_EQ(index.LineText(1), u"\u00E9");
}

// Positions are {line, column}. The result is the same whichever end comes first, and each line
// keeps its own terminator: from {1, 6} to {2, 0} is just the LF ending "second". Columns past a
// line's end clamp to that end, and lines past the last clamp to End, the empty line after the
// final CRLF.
TEST(ReportLineIndexTest, TextBetweenKeepsTheReportsLineEnds)
{
    const CReportLineIndex index(std::string("first\r\nsecond\nthird\r\n"));
    struct Case {
        CReportPos from, to;
        std::u16string text;
    };
    const Case cases[] = {
        {{0, 0}, {3, 0}, u"first\r\nsecond\nthird\r\n"},
        {{3, 0}, {0, 0}, u"first\r\nsecond\nthird\r\n"},  // made backwards
        {{0, 2}, {1, 3}, u"rst\r\nsec"},
        {{1, 1}, {1, 4}, u"eco"},
        {{1, 6}, {2, 0}, u"\n"},
        {{2, 2}, {2, 2}, u""},
        // Past a line's end or the last line: pulled into the text.
        {{0, 99}, {99, 99}, u"\r\nsecond\nthird\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(index.TextBetween(c.from, c.to), c.text) << c.from.line << "," << c.from.column;
    EXPECT_EQ(index.End(), (CReportPos{3, 0}));
    EXPECT_EQ(index.Clamp({1, 50}), (CReportPos{1, 6}));
}

// "Café au lait" is 13 bytes but 12 characters, so the clamp stops at column 12, and columns 3 to
// 5 are the é and the space.
TEST(ReportLineIndexTest, ColumnsCountCharactersNotBytes)
{
    const CReportLineIndex index(std::string("Caf\xC3\xA9 au lait\r\nx"));
    EXPECT_EQ(index.Clamp({0, 99}), (CReportPos{0, 12}));
    EXPECT_EQ(index.TextBetween({0, 3}, {0, 5}), u"\u00E9 ");
}

TEST(ReportViewMetricsTest, PointsToPlacesAndLinesInSight)
{
    // The results fix the fields as a line height of 10 and a character width of 8. Full lines are
    // height / 10, at least 1, and touched lines round up, so 95 pixels give 9 and 10.
    const CReportViewMetrics m{10, 8};
    EXPECT_EQ(m.FullLines(95), 9);
    EXPECT_EQ(m.TouchedLines(95), 10);
    EXPECT_EQ(m.FullLines(5), 1);
    EXPECT_EQ(m.TouchedLines(0), 1);
    struct Case {
        int x, y;
        std::size_t first;
        int xScroll;
        CReportPos pos;
    };
    // Line is y / 10 plus the first visible line. Column is (x + xScroll) / 8 rounded with a half
    // going up, so x = 4 is the boundary after column 0, 20 / 8 = 2.5 gives 3, and (20 + 16) / 8 =
    // 4.5 gives 5. A negative y gives the line before the first, never below 0, and a negative x
    // gives column 0.
    const Case cases[] = {
        {0, 0, 0, 0, {0, 0}},
        {3, 9, 0, 0, {0, 0}},     // left half of the first character
        {4, 10, 0, 0, {1, 1}},    // its right half: the boundary after it
        {20, 25, 100, 0, {102, 3}},
        {20, 25, 100, 16, {102, 5}},
        {-30, -4, 100, 0, {99, 0}},  // above the view: the line before it
        {-30, -4, 0, 0, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.PosAt(c.x, c.y, c.first, c.xScroll), c.pos) << c.x << "," << c.y;
}

// Each line is "line N" ended by CRLF, so 1000 lines make 1001 view lines with an empty last one.
std::string NumberedLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

class ReportTextViewTest : public ::testing::Test {
protected:
    // Shown and pumped before each test so the viewport has its final size when metrics and pages
    // are computed.
    void SetUp() override
    {
        view.resize(300, 200);
        view.SetText(NumberedLines(1000));
        view.show();
        Pump();
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&view, static_cast<Qt::Key>(key), modifiers);
    }

    CReportTextView view;
};

TEST_F(ReportTextViewTest, KeysMoveTheCaretAndScrollOnlyToKeepItInSight)
{
    QScrollBar* v = view.verticalScrollBar();
    const int page = view.Metrics().FullLines(view.viewport()->height());
    const auto at = [](std::size_t line, std::size_t column) { return CReportPos{line, column}; };
    EXPECT_EQ(v->value(), 0);
    // The scroll range is counted in lines, so the last page can bring the empty final line into
    // view.
    EXPECT_EQ(v->maximum(), 1001 - page);
    Key(Qt::Key_Down);
    EXPECT_EQ(view.Caret(), at(1, 0));
    EXPECT_EQ(v->value(), 0);  // still in sight
    Key(Qt::Key_End);
    EXPECT_EQ(view.Caret(), at(1, 6));
    Key(Qt::Key_Right);  // past the line end: the next line's start
    EXPECT_EQ(view.Caret(), at(2, 0));
    Key(Qt::Key_Left);
    EXPECT_EQ(view.Caret(), at(1, 6));
    Key(Qt::Key_PageDown);
    // PageDown moves the caret by one full page and keeps column 6, since every numbered line is
    // at least 6 characters long.
    EXPECT_EQ(view.Caret(), at(1 + static_cast<std::size_t>(page), 6));
    EXPECT_GE(view.Caret().line, view.FirstVisibleLine());
    EXPECT_LT(view.Caret().line, view.FirstVisibleLine() + static_cast<std::size_t>(page));
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.Caret(), at(1000, 0));  // the empty line after the last line end
    EXPECT_EQ(v->value(), v->maximum());
    EXPECT_FALSE(view.HasSelection());
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.Caret(), at(0, 0));
    EXPECT_EQ(v->value(), 0);
    // Typing and deleting leave the text as it was.
    Key(Qt::Key_X);
    Key(Qt::Key_Delete);
    EXPECT_EQ(view.LineCount(), 1001u);
    EXPECT_EQ(view.LineText(0), "line 0");
}

// Trace: Right puts the anchor at {0, 1}. Shift+End gives "ine 0". Shift+Down moves the caret to
// {1, 6}. Ctrl+Shift+Home puts the caret at {0, 0}, before the anchor, leaving "l". Shifted moves
// never move the anchor, and an unshifted Left drops the selection.
TEST_F(ReportTextViewTest, ShiftSelectsAndAPlainMoveCollapses)
{
    Key(Qt::Key_Right);
    Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view.SelectedText(), "ine 0");
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view.SelectedText(), "ine 0\r\nline 1");
    Key(Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);  // backwards past the anchor
    EXPECT_EQ(view.SelectedText(), "l");
    Key(Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(view.Anchor(), (CReportPos{0, 1}));
    EXPECT_EQ(view.Caret(), (CReportPos{1000, 0}));
    Key(Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_TRUE(view.HasSelection());
    EXPECT_EQ(view.Anchor(), (CReportPos{0, 1}));
    Key(Qt::Key_Left);
    EXPECT_FALSE(view.HasSelection());
}

TEST_F(ReportTextViewTest, DoubleClickSelectsAWordAndTheMenuCopies)
{
    view.SetText("Tape Summary: VOL001 (2,097,152 bytes)\r\n");
    const CReportViewMetrics& m = view.Metrics();
    const auto cell = [&](int column) {
        return QPointF((column + 0.5) * m.charWidth, m.lineHeight / 2.0).toPoint();
    };
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell(15));
    EXPECT_EQ(view.SelectedText(), "VOL001");
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell(2));
    EXPECT_EQ(view.SelectedText(), "Tape");

    QApplication::clipboard()->setText(QStringLiteral("before"));
    QStringList items;
    // Queued before the event is sent, so it runs once the popup is up. It records the items,
    // appending " (off)" to disabled ones, triggers the first one and closes the menu.
    QTimer::singleShot(0, &view, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                items << action->text() + (action->isEnabled() ? "" : " (off)");
        menu->actions().front()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell(2), view.viewport()->mapToGlobal(cell(2)));
    QApplication::sendEvent(view.viewport(), &event);
    EXPECT_EQ(items, (QStringList{"&Copy", "Select &All"}));
    // Copy takes the current selection, the word chosen by the last double-click.
    EXPECT_EQ(QApplication::clipboard()->text(), "Tape");
}

// UTF-8 lines pass through unchanged, a Windows-1252 line is re-encoded as UTF-8, each line's
// terminator is kept and a backwards range is put in order. Column 6 of "/t/schäden" is the ä.
TEST(ReportLineIndexTest, Utf8TextKeepsLineEndsAndRecodesWindows1252Lines)
{
    // ASCII lines, a UTF-8 line (a path) and a Windows-1252 line.
    const CReportLineIndex index(std::string("ab\r\ncd\r\n/t/sch\xC3\xA4" "den\r\nx\xE9y\r\nlast"));
    EXPECT_EQ(index.Utf8Between({0, 0}, index.End()), "ab\r\ncd\r\n/t/sch\xC3\xA4" "den\r\nx\xC3\xA9y\r\nlast");
    EXPECT_EQ(index.Utf8Between({2, 6}, {3, 2}), "\xC3\xA4" "den\r\nx\xC3\xA9");
    EXPECT_EQ(index.Utf8Between({4, 2}, {0, 1}), "b\r\ncd\r\n/t/sch\xC3\xA4" "den\r\nx\xC3\xA9y\r\nla");
    EXPECT_EQ(index.Utf8Between({1, 1}, {1, 1}), "");
}

TEST_F(ReportTextViewTest, SelectAllAndCopyGiveTheReportWithItsLineEnds)
{
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Key(Qt::Key_C, Qt::ControlModifier);
    // Copy with no selection leaves the clipboard untouched.
    EXPECT_EQ(QApplication::clipboard()->text(), "before");  // nothing selected, nothing copied
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(view.HasSelection());
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(NumberedLines(1000)));
}

// A copy too large to build at once is built on a worker thread: it must
// land whole even when its view is gone before it is complete, and must not
// overwrite a copy made after it.
TEST_F(ReportTextViewTest, ALargeCopyLandsAfterItsViewClosesAndALaterCopyWins)
{
    // The text must reach kBackgroundCopyBytes so the copy takes the worker-thread path.
    const std::string big = NumberedLines(600000);
    ASSERT_GE(big.size(), kBackgroundCopyBytes);
    // Compares raw text/plain bytes, so a copy that landed only partly fails on its size.
    const auto clipboardBytes = [] { return QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")); };
    // Waits up to 2000 times 10 ms for background copies to finish.
    const auto waitForCopies = [] {
        for (int i = 0; i < 2000 && CopyInProgress(); ++i)
            QTest::qWait(10);
    };

    QApplication::clipboard()->setText(QStringLiteral("before"));
    {
        // The view is destroyed as soon as Copy returns, while the background copy may still be
        // building.
        CReportTextView closing;
        closing.SetText(big);
        closing.SelectAll();
        closing.Copy();
    }
    waitForCopies();
    EXPECT_EQ(clipboardBytes().size(), static_cast<qsizetype>(big.size()));
    EXPECT_TRUE(clipboardBytes() == QByteArray::fromStdString(big));

    view.SetText(big);
    view.SelectAll();
    view.Copy();  // large: built in the background
    // The small copy lands at once, and the large one finishing afterwards must not replace it.
    view.SetText("later\r\n");
    view.SelectAll();
    view.Copy();  // small: lands at once
    waitForCopies();
    EXPECT_EQ(QApplication::clipboard()->text(), "later\r\n");
}

TEST_F(ReportTextViewTest, DraggingTheMouseSelectsFromWhereItWasPressed)
{
    const CReportViewMetrics& m = view.Metrics();
    const QPoint start(2 * m.charWidth, m.lineHeight / 2);
    const QPoint end(3 * m.charWidth, m.lineHeight + m.lineHeight / 2);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(view.viewport(), end);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, end);
    EXPECT_EQ(view.SelectedText(), "ne 0\r\nlin");
    view.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "ne 0\r\nlin");
    // A new text starts with nothing selected, from its first line.
    Key(Qt::Key_PageDown);
    view.SetText("other\r\n");
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace dialogsfix
