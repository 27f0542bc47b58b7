// The block list's columns: their first widths follow the list's font as the
// dialog templates' units do, they widen to the largest file number, block
// number and block size of the tape shown, and a column the user has sized
// keeps its width.

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include "tests/browser/frame/FrameFixture.h"

namespace framefix {
namespace {

namespace tb = tapebuild;

using ListColumnWidthTest = FrameTest;

// A 2,097,152-byte block, a file of 140,000 blocks and 1,200 more files.
tb::Image BigNumbers()
{
    tb::TapePlan plan(tb::Format::Aws);
    plan.Block(2097152, tb::Fill::Pattern).TapeMark().Blocks(140000, 16, tb::Fill::Pattern).TapeMark();
    for (int i = 0; i < 1200; ++i)
        plan.Block(16, tb::Fill::Pattern).TapeMark();
    return tb::Build(plan);
}

// Every text of the column fits in it with the margins the list draws.
void ExpectEveryCellFits(const CMyListView& list, int column)
{
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    const QFontMetrics metrics(list.font());
    int widest = 0;
    int widestRow = -1;
    for (int row = 0; row < list.Listing().RowCount(); ++row) {
        const int width = metrics.horizontalAdvance(QString::fromStdString(list.Listing().ColumnText(row, column)));
        if (width > widest)
            widest = width, widestRow = row;
    }
    EXPECT_LE(widest + 2 * margin, list.columnWidth(column))
        << "column " << column << ": \"" << list.Listing().ColumnText(widestRow, column) << "\" is cut";
}

TEST_F(ListColumnWidthTest, FirstWidthsFollowTheFont)
{
    ASSERT_TRUE(Start({}));
    CMyListView& list = List();
    for (int column = 0; column < CBlockListing::kColumnCount; ++column)
        EXPECT_EQ(list.columnWidth(column), list.ScaledColumnWidth(column));
    // The template's proportions, in whatever font.
    const double unit = list.ScaledColumnWidth(0) / double(CMyListView::kColumnWidths[0]);
    for (int column = 1; column < CBlockListing::kColumnCount; ++column)
        EXPECT_NEAR(list.ScaledColumnWidth(column), CMyListView::kColumnWidths[column] * unit, 2.0) << column;
    // A font twice the size, columns about twice as wide.
    const int before = list.ScaledColumnWidth(2);
    QFont bigger = list.font();
    bigger.setPixelSize(2 * QFontInfo(bigger).pixelSize());
    list.setFont(bigger);
    EXPECT_NEAR(list.ScaledColumnWidth(2) / double(before), 2.0, 0.25);
}

TEST_F(ListColumnWidthTest, ColumnsWidenToTheLargestNumbersOfTheTape)
{
    ASSERT_TRUE(StartWith(BigNumbers(), "big.aws"));
    ASSERT_EQ(List().Listing().RowCount(), 1 + 1 + 140000 + 1 + 2400);
    for (int column = 0; column < CBlockListing::kColumnCount; ++column) {
        ExpectEveryCellFits(List(), column);
        EXPECT_GE(List().columnWidth(column), List().ScaledColumnWidth(column));
    }
    const std::string biggest = List().Listing().ColumnText(0, CBlockListing::colBytes);  // grouped or not by the locale
    EXPECT_TRUE(biggest.starts_with("2") && biggest.ends_with("152 bytes")) << biggest;

    // A small tape afterwards: the columns go back to their first widths.
    const std::string small = Write(TwoDataSets(), "small.aws");
    ASSERT_TRUE(Frame().OpenDocumentFile(small));
    for (int column = 0; column < CBlockListing::kColumnCount; ++column)
        EXPECT_EQ(List().columnWidth(column), List().ScaledColumnWidth(column)) << column;
}

TEST_F(ListColumnWidthTest, AColumnTheUserSizedKeepsItsWidth)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    List().Header()->resizeSection(CBlockListing::colBytes, 40);  // as a drag on the header does
    EXPECT_TRUE(List().IsUserSized(CBlockListing::colBytes));
    EXPECT_FALSE(List().IsUserSized(CBlockListing::colFile));
    const std::string big = Write(BigNumbers(), "big.aws");
    ASSERT_TRUE(Frame().OpenDocumentFile(big));
    EXPECT_EQ(List().columnWidth(CBlockListing::colBytes), 40);
    ExpectEveryCellFits(List(), CBlockListing::colFile);
    ExpectEveryCellFits(List(), CBlockListing::colBlock);
}

}  // namespace
}  // namespace framefix
