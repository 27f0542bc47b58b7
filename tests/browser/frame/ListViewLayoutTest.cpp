// The block list lays its rows out by number: keys, the mouse, scrolling in
// both directions, moved and resized columns, and what gets painted, on
// short listings and on one of 100,000 rows.

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <vector>

#include "tests/browser/frame/FrameFixture.h"

namespace framefix {
namespace {

// Records every cell the view has its delegate paint, then paints it.
class PaintRecorder final : public QStyledItemDelegate {
public:
    // One painted cell: model row and column, rectangle in viewport coordinates, display text and
    // style state.
    struct Cell {
        int row;
        int column;
        QRect rect;
        QString text;
        QStyle::State state;
    };
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell is recorded before the base paint; cells is mutable because paint is const.
        cells.push_back({index.row(), index.column(), option.rect, index.data().toString(), option.state});
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable std::vector<Cell> cells;
};

class ListViewLayoutTest : public FrameTest {
protected:
    // Shows the window with the focus in the list; listWidth > 0 narrows
    // the list pane to that many pixels.
    void Show(int listWidth = 0)
    {
        // A fixed 800 by 500 window keeps page sizes and the narrowed pane repeatable. Making it
        // active lets the list take focus and paint with State_Active.
        Frame().resize(800, 500);
        Frame().show();
        QApplication::setActiveWindow(&Frame());
        if (listWidth > 0) {
            // The list pane's parent must be the splitter; the list gets listWidth and the other
            // pane the rest of the 800 pixels.
            auto* splitter = qobject_cast<QSplitter*>(List().parentWidget());
            ASSERT_NE(splitter, nullptr);
            splitter->setSizes({listWidth, 800 - listWidth});
        }
        List().setFocus(Qt::OtherFocusReason);
        Pump();
        // The recorder is parented to the list and installed after Pump, and Paint clears it
        // before each use.
        m_recorder = new PaintRecorder(&List());
        List().setItemDelegate(m_recorder);
    }
    // Paints the list now and gives the cells painted.
    std::vector<PaintRecorder::Cell> Paint()
    {
        m_recorder->cells.clear();
        // repaint() paints at once, so on return cells holds just this paint.
        List().viewport()->repaint();
        return m_recorder->cells;
    }
    [[nodiscard]] int LastRow() const { return List().model()->rowCount() - 1; }
    // Rows wholly in sight, and rows touched by the viewport's height.
    [[nodiscard]] int FullRows() const { return List().viewport()->height() / List().RowHeight(); }
    [[nodiscard]] int PageRows() const
    {
        // Rows touched by the viewport, rounded up: the same 430 and 20 give 22, the step the key
        // cases use for Page Up and Page Down.
        return (List().viewport()->height() + List().RowHeight() - 1) / List().RowHeight();
    }
    [[nodiscard]] bool InSight(int row) const
    {
        const QRect cell = List().visualRect(List().model()->index(row, 0));
        // The row's first cell must lie wholly within the viewport's height. A row outside the
        // model gives an invalid rectangle and so false.
        return cell.isValid() && cell.top() >= 0 && cell.bottom() < List().viewport()->height();
    }
    [[nodiscard]] QString ListingText(int row, int column) const
    {
        return QString::fromStdString(List().Listing().ColumnText(row, column));
    }
    // The middle of the cell of row and column as it lies now.
    [[nodiscard]] QPoint CellCentre(int row, int column) const
    {
        return List().visualRect(List().model()->index(row, column)).center();
    }

private:
    PaintRecorder* m_recorder = nullptr;
};

// More rows than a page, so paging and Home/End have room to move.
constexpr int kRows = 300;

struct KeyCase {
    const char* name;
    int from;
    Qt::Key key;
    // The row the key leads to, given the start, the rows a page moves
    // (the viewport's height in rows, a partly shown row counted) and the
    // last row.
    int (*to)(int from, int page, int last);
};

// clang-format off
const KeyCase kKeyCases[] = {
    {"down steps one row",               10,        Qt::Key_Down,     [](int f, int, int) { return f + 1; }},
    {"up steps one row",                 10,        Qt::Key_Up,       [](int f, int, int) { return f - 1; }},
    {"down on the last row stays",       kRows - 1, Qt::Key_Down,     [](int, int, int l) { return l; }},
    {"up on row 0 stays",                0,         Qt::Key_Up,       [](int, int, int) { return 0; }},
    {"end goes to the last row",         10,        Qt::Key_End,      [](int, int, int l) { return l; }},
    {"home goes to row 0",               250,       Qt::Key_Home,     [](int, int, int) { return 0; }},
    {"page down moves a page of rows",   10,        Qt::Key_PageDown, [](int f, int p, int) { return f + p; }},
    {"page up moves a page of rows",     200,       Qt::Key_PageUp,   [](int f, int p, int) { return f - p; }},
    {"page down stops on the last row",  kRows - 4, Qt::Key_PageDown, [](int, int, int l) { return l; }},
    {"page up stops on row 0",           3,         Qt::Key_PageUp,   [](int, int, int) { return 0; }},
};
// clang-format on

TEST_F(ListViewLayoutTest, KeysMoveTheSelectionAndTheDataViewFollows)
{
    ASSERT_TRUE(StartWith(BlocksOnly(kRows)));
    Show();
    ASSERT_GT(FullRows(), 5);
    ASSERT_LT(PageRows(), 100);
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        List().SelectRow(c.from);
        // Created after SelectRow, so only the key's own ShowBlock is counted.
        QSignalSpy shown(&List(), &CMyListView::ShowBlock);
        QTest::keyClick(&List(), c.key);
        // The page is taken from the viewport as it is now, so the expectation follows the real
        // window size.
        const int to = c.to(c.from, PageRows(), LastRow());
        EXPECT_EQ(List().CurrentRow(), to);
        EXPECT_EQ(List().CurrentChunk(), List().Listing().RowChunk(to));
        EXPECT_TRUE(List().selectionModel()->isRowSelected(to, {}));
        EXPECT_EQ(List().selectionModel()->selectedRows().size(), 1);
        EXPECT_TRUE(InSight(to));
        if (to == c.from) {
            // A key that leaves the row where it is emits no ShowBlock.
            EXPECT_EQ(shown.count(), 0);
        } else {
            ASSERT_EQ(shown.count(), 1);
            EXPECT_EQ(shown.at(0).at(0).toInt(), List().Listing().RowChunk(to));
        }
        EXPECT_TRUE(Data().HoldsBytes());
    }
}

TEST_F(ListViewLayoutTest, AClickSelectsTheRowUnderTheMouseWhereverTheListIsScrolled)
{
    ASSERT_TRUE(StartWith(BlocksOnly(kRows)));
    Show();
    const int h = List().RowHeight();
    struct Click {
        int top;     // first row in sight
        int line;    // row in sight, counted from the top
        int column;  // column clicked
    };
    // kRows - FullRows puts the last full page at the top, the furthest the list can scroll.
    for (const Click c : {Click{0, 2, 1}, Click{100, 0, 0}, Click{100, 5, 2}, Click{kRows - FullRows(), 3, 1}}) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << " line " << c.line);
        List().scrollTo(List().model()->index(c.top, 0), QAbstractItemView::PositionAtTop);
        ASSERT_EQ(List().TopRow(), c.top);
        // Section positions are in viewport coordinates, so any sideways scroll is already
        // included; 10 pixels lands inside the column.
        const int x = List().Header()->sectionViewportPosition(c.column) + 10;
        const int y = c.line * h + h / 2;
        EXPECT_EQ(List().rowAt(y), c.top + c.line);
        QSignalSpy shown(&List(), &CMyListView::ShowBlock);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, QPoint(x, y));
        EXPECT_EQ(List().CurrentRow(), c.top + c.line);
        ASSERT_EQ(shown.count(), 1);
        EXPECT_EQ(shown.at(0).at(0).toInt(), List().Listing().RowChunk(c.top + c.line));
    }
}

TEST_F(ListViewLayoutTest, AClickBesideTheRowsSelectsNoRowAndShowsNothingNew)
{
    // As in a list control: the selection goes, the current row and the
    // block shown stay.
    ASSERT_TRUE(StartWith(BlocksOnly(5)));
    Show();
    const int h = List().RowHeight();
    const int right = List().Header()->length();
    ASSERT_LT(right + 5, List().viewport()->width()) << "the pane is wider than the columns";
    // One point lies below the five rows (row 7 does not exist) and one lies right of the last
    // column.
    for (const QPoint point : {QPoint(20, 7 * h), QPoint(right + 5, h / 2)}) {
        SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
        List().SelectRow(2);
        ASSERT_TRUE(List().selectionModel()->isRowSelected(2, {}));
        EXPECT_FALSE(List().indexAt(point).isValid());
        QSignalSpy shown(&List(), &CMyListView::ShowBlock);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, point);
        EXPECT_FALSE(List().selectionModel()->hasSelection());
        EXPECT_EQ(List().CurrentRow(), 2);
        EXPECT_EQ(List().CurrentChunk(), List().Listing().RowChunk(2));
        EXPECT_EQ(shown.count(), 0);
        EXPECT_TRUE(Data().HoldsBytes());
    }
    // rowAt gives -1 below the last row and above the viewport.
    EXPECT_EQ(List().rowAt(7 * h), -1);
    EXPECT_EQ(List().rowAt(-1), -1);
}

TEST_F(ListViewLayoutTest, ColumnsWiderThanThePaneScrollSidewaysWithTheHeader)
{
    ASSERT_TRUE(StartWith(BlocksOnly(20)));
    Show(120);
    QScrollBar* bar = List().horizontalScrollBar();
    const int width = List().viewport()->width();
    // A pane of 120 pixels is narrower than the columns' total, so they overflow and the
    // horizontal bar has a range.
    ASSERT_LT(width, 215);
    // The bar's range is the header's total length minus what the viewport shows.
    EXPECT_EQ(bar->maximum(), List().Header()->length() - width);
    const QPoint nearRightEdge(width - 3, List().RowHeight() / 2);
    EXPECT_NE(List().indexAt(nearRightEdge).column(), CBlockListing::colBytes);

    // Right scrolls the columns, the header keeps in step.
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(&List(), Qt::Key_Right);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(List().Header()->offset(), bar->value());
    EXPECT_EQ(List().indexAt(nearRightEdge).column(), CBlockListing::colBytes);
    // Fully scrolled, the Bytes column ends on the viewport's last pixel.
    EXPECT_EQ(List().visualRect(List().model()->index(0, CBlockListing::colBytes)).right(), width - 1);
    bool sawBytes = false;
    for (const PaintRecorder::Cell& cell : Paint()) {
        // Every painted cell starts where the header puts its section, offset included, so cells
        // and header stay in step.
        EXPECT_EQ(cell.rect.x(), List().Header()->sectionViewportPosition(cell.column));
        sawBytes = sawBytes || (cell.column == CBlockListing::colBytes && cell.rect.right() == width - 1);
    }
    EXPECT_TRUE(sawBytes);
    EXPECT_EQ(List().CurrentRow(), 0) << "sideways keys leave the selection";

    // Left scrolls back; selecting a row brings its first column into sight.
    QTest::keyClick(&List(), Qt::Key_Left);
    EXPECT_LT(bar->value(), bar->maximum());
    List().SelectRow(7);
    // Selecting a row scrolls back to x 0, the header with it.
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(List().Header()->offset(), 0);
}

TEST_F(ListViewLayoutTest, MovedAndResizedColumnsPaintTheirOwnTexts)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    Show();
    QHeaderView* header = List().Header();
    EXPECT_TRUE(header->sectionsMovable());
    // File moves to the last visual place and Block widens to 120. The model keeps the logical
    // order, so cells must be matched by logical column.
    header->moveSection(header->visualIndex(CBlockListing::colFile), 2);
    header->resizeSection(CBlockListing::colBlock, 120);
    Pump();
    ASSERT_EQ(header->logicalIndex(0), CBlockListing::colBlock);
    ASSERT_EQ(header->logicalIndex(2), CBlockListing::colFile);

    const std::vector<PaintRecorder::Cell> cells = Paint();
    std::vector<int> perRow(static_cast<std::size_t>(List().model()->rowCount()));
    for (const PaintRecorder::Cell& cell : cells) {
        ++perRow.at(static_cast<std::size_t>(cell.row));
        SCOPED_TRACE(testing::Message() << "row " << cell.row << " column " << cell.column);
        EXPECT_EQ(header->logicalIndexAt(cell.rect.center().x()), cell.column);
        EXPECT_EQ(cell.rect.width(), header->sectionSize(cell.column));
        // The list is not scrolled here, so row r starts at r * RowHeight.
        EXPECT_EQ(cell.rect.top(), cell.row * List().RowHeight());
        EXPECT_EQ(cell.text, ListingText(cell.row, cell.column));
    }
    // min covers a listing shorter than the viewport; every row in sight is painted once per
    // column.
    for (int row = 0; row < std::min(List().model()->rowCount(), FullRows()); ++row)
        EXPECT_EQ(perRow[static_cast<std::size_t>(row)], 3) << "row " << row << " in sight, once per column";
    // The leftmost column is now Block, 120 wide; File comes last.
    EXPECT_EQ(List().indexAt(QPoint(5, 5)).column(), CBlockListing::colBlock);
    // x 125 is past Block's 120 pixels, inside Bytes; the next point is past Bytes, inside File.
    EXPECT_EQ(List().indexAt(QPoint(125, 5)).column(), CBlockListing::colBytes);
    EXPECT_EQ(List().indexAt(QPoint(120 + header->sectionSize(CBlockListing::colBytes) + 5, 5)).column(),
              CBlockListing::colFile);

    // A click on the moved column still selects its row.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, CellCentre(9, CBlockListing::colFile));
    EXPECT_EQ(List().CurrentRow(), 9);
}

TEST_F(ListViewLayoutTest, ADoubleClickOnAColumnEdgeFitsTheColumnToTheRowsInSight)
{
    ASSERT_TRUE(StartWith(BlocksOnly(2000)));
    Show();
    QHeaderView* header = List().Header();
    const int column = CBlockListing::colBlock;
    const int margin = List().style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &List()) + 1;
    // Fits the column from a width too narrow for anything; gives its width.
    auto fit = [&] {
        // Starting from 20 pixels, the fit has to widen the column to show its texts.
        header->resizeSection(column, 20);
        // The last pixel of the section is its edge on the header, where a double click fits the
        // column.
        const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, edge);
        Pump();
        int widest = 0;
        // Only painted cells, that is the rows in sight, count toward the widest text.
        for (const PaintRecorder::Cell& cell : Paint()) {
            if (cell.column == column)
                widest = std::max(widest, List().fontMetrics().horizontalAdvance(cell.text));
        }
        EXPECT_GE(header->sectionSize(column), widest + 2 * margin) << "no text in sight is clipped";
        return header->sectionSize(column);
    };
    const int atTop = fit();
    EXPECT_GT(atTop, 20);
    // "Block: 1,990" and the like are wider than anything at the top.
    List().SelectRow(1999);
    // With the last rows in sight the numbers are longer, so the fitted width grows.
    const int atEnd = fit();
    EXPECT_GT(atEnd, atTop);
}

TEST_F(ListViewLayoutTest, TheSelectionStaysShownWhenTheFocusLeaves)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    Show();
    List().SelectRow(4);
    struct Look {
        const char* name;
        bool focusInList;
    };
    for (const Look look : {Look{"focus in the list", true}, Look{"focus in the data view", false}}) {
        SCOPED_TRACE(look.name);
        if (look.focusInList)
            List().setFocus(Qt::OtherFocusReason);
        else
            Data().setFocus(Qt::OtherFocusReason);
        Pump();
        ASSERT_EQ(List().hasFocus(), look.focusInList);
        int selectedCells = 0;
        for (const PaintRecorder::Cell& cell : Paint()) {
            const bool selected = (cell.state & QStyle::State_Selected) != 0;
            EXPECT_EQ(selected, cell.row == 4) << cell.row;
            selectedCells += selected ? 1 : 0;
            // The inactive colours go with a pane that has no focus.
            EXPECT_EQ((cell.state & QStyle::State_Active) != 0, look.focusInList);
            EXPECT_FALSE(cell.state & QStyle::State_HasFocus) << "the row, not a cell, carries the focus";
        }
        // Only row 4 is selected, once for each of the three columns.
        EXPECT_EQ(selectedCells, 3);
    }
}

TEST_F(ListViewLayoutTest, TheLastOfAHundredThousandRowsComesIntoSight)
{
    ASSERT_TRUE(StartWith(BlocksOnly(100000)));
    Show();
    ASSERT_EQ(List().model()->rowCount(), 100000);
    const int last = LastRow();
    // The bar scrolls by rows, so its maximum is rows minus FullRows. For example, 21 full rows
    // give 99979.
    EXPECT_EQ(List().verticalScrollBar()->maximum(), 100000 - FullRows());

    QSignalSpy shown(&List(), &CMyListView::ShowBlock);
    List().SelectRow(last);
    EXPECT_EQ(List().CurrentRow(), last);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toInt(), List().Listing().RowChunk(last));
    EXPECT_TRUE(InSight(last));
    // The last row is brought in at the bottom: top = last - FullRows + 1, e.g. 99999 - 21 + 1 =
    // 99979.
    EXPECT_EQ(List().TopRow(), last - FullRows() + 1);
    EXPECT_EQ(List().rowAt((FullRows() - 1) * List().RowHeight()), last);

    // Only the rows in sight are painted, each with its own texts.
    const std::vector<PaintRecorder::Cell> cells = Paint();
    ASSERT_FALSE(cells.empty());
    // At most three cells for each row in sight, one partly shown row included.
    EXPECT_LE(cells.size(), 3u * static_cast<std::size_t>(FullRows() + 1));
    bool sawLast = false;
    for (const PaintRecorder::Cell& cell : cells) {
        EXPECT_GE(cell.row, List().TopRow());
        EXPECT_LE(cell.row, last);
        EXPECT_EQ(cell.text, ListingText(cell.row, cell.column));
        sawLast = sawLast || (cell.row == last && (cell.state & QStyle::State_Selected));
    }
    EXPECT_TRUE(sawLast);

    // Home and back with the keys.
    QTest::keyClick(&List(), Qt::Key_Home);
    EXPECT_EQ(List().CurrentRow(), 0);
    EXPECT_EQ(List().TopRow(), 0);
    QTest::keyClick(&List(), Qt::Key_End);
    EXPECT_EQ(List().CurrentRow(), last);
    EXPECT_TRUE(InSight(last));
}

TEST_F(ListViewLayoutTest, AClippedTextShowsWhole)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    Show();
    // A 30-pixel Bytes column clips its text, while Block keeps its width.
    List().Header()->resizeSection(CBlockListing::colBytes, 30);
    Pump();
    struct Tip {
        const char* name;
        int row;
        int column;
        bool shown;
    };
    // No tip has been shown yet in this process: a text that fits shows
    // none, a clipped one shows its whole text.
    for (const Tip tip : {Tip{"fits", 4, CBlockListing::colBlock, false}, Tip{"clipped", 4, CBlockListing::colBytes, true}}) {
        SCOPED_TRACE(tip.name);
        const QPoint at = CellCentre(tip.row, tip.column);
        // The tooltip event is sent straight to the viewport with the cell's local and global
        // positions, so no mouse hover is needed.
        QHelpEvent help(QEvent::ToolTip, at, List().viewport()->mapToGlobal(at));
        QApplication::sendEvent(List().viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible(), tip.shown);
        if (tip.shown) {
            EXPECT_EQ(QToolTip::text(), ListingText(tip.row, tip.column));
        }
    }
    // The tip is hidden so none stays up after this test.
    QToolTip::hideText();
}

}  // namespace
}  // namespace framefix
