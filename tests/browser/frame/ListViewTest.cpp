// Opening a tape fills the block list; selecting a row shows its block;
// the navigation commands move the selection and beep at the edges.

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "browser/ui/CommandIds.h"
#include "tests/browser/frame/FrameFixture.h"

namespace framefix {
namespace {

using ListViewTest = FrameTest;

// Reads a cell's display text through the model, so each check compares against the text the view
// shows and not any value behind it.
QString Cell(const CMyListView& list, int row, int column)
{
    return list.model()->index(row, column).data().toString();
}

TEST_F(ListViewTest, OpeningFillsTheListAndShowsTheFirstBlock)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    const CMyListView& list = List();
    // ASSERT and not EXPECT, because the cell reads below go up to row 4 and would read past an
    // unexpectedly short model. TwoDataSets gives 21 rows: file 1 is rows 0 to 2, row 3 is its
    // tapemark, and file 2 starts at row 4 with 800 bytes.
    ASSERT_EQ(list.model()->rowCount(), 21);
    EXPECT_EQ(list.model()->headerData(0, Qt::Horizontal).toString(), "File");
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), "Block");
    EXPECT_EQ(list.model()->headerData(2, Qt::Horizontal).toString(), "Bytes");
    EXPECT_EQ(Cell(list, 0, 0), "File: 1");
    EXPECT_EQ(Cell(list, 0, 1), "Block: 1");
    EXPECT_EQ(Cell(list, 0, 2), "80 bytes");
    EXPECT_EQ(Cell(list, 3, 0), "*******");
    EXPECT_EQ(Cell(list, 3, 1), "(tapemark)");
    EXPECT_EQ(Cell(list, 4, 0), "File: 2");
    EXPECT_EQ(Cell(list, 4, 2), "800 bytes");
    // The template's 50, 80 and 85 pixels in the list's font (more in
    // ListColumnWidthTest).
    for (int column = 0; column < CBlockListing::kColumnCount; ++column)
        EXPECT_EQ(list.columnWidth(column), list.ScaledColumnWidth(column));

    // Row 0 and chunk 0 are current straight after opening, so the first block's bytes reach the
    // data view with no selection by the user.
    EXPECT_EQ(list.CurrentRow(), 0);
    EXPECT_EQ(list.CurrentChunk(), 0);
    EXPECT_TRUE(Data().HoldsBytes());
    // The sink collects every message the frame would show; empty means the open reported nothing.
    EXPECT_TRUE(sink.messages.empty());
    // The title is the tape's file name, a dash, then the application's name.
    EXPECT_EQ(Frame().windowTitle(), "tape.aws - Ordavis64");
}

TEST_F(ListViewTest, SelectingARowShowsItsBlock)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    // The spy records each ShowBlock emission with its arguments, so its count proves how many
    // times a selection emitted and argument 0 carries the chunk.
    QSignalSpy shown(&List(), &CMyListView::ShowBlock);
    List().SelectRow(5);
    EXPECT_EQ(List().CurrentRow(), 5);
    // Chunk and row are compared through the listing's RowChunk mapping, not by taking the row
    // number as the chunk.
    EXPECT_EQ(List().CurrentChunk(), List().Listing().RowChunk(5));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toInt(), List().Listing().RowChunk(5));
    EXPECT_TRUE(Data().HoldsBytes());
    // A mouse click selects through the same path.
    Frame().show();
    const QRect cell = List().visualRect(List().model()->index(2, 1));
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(List().CurrentRow(), 2);
    // A count of 2 means the click emitted ShowBlock once more, exactly as SelectRow did.
    EXPECT_EQ(shown.count(), 2);
}

TEST_F(ListViewTest, TapemarkRowShowsNothingButIsCurrent)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    // Row 3 is the first tapemark: it still becomes the current row, but the data view is left
    // with no bytes to show.
    List().SelectRow(3);
    EXPECT_EQ(List().CurrentRow(), 3);
    EXPECT_FALSE(Data().HoldsBytes());
}

TEST_F(ListViewTest, LoadCurrentBlockCopiesTheBlockBytes)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    // With argument 4 the buffer holds 800 bytes, the size the list gives row 4.
    EXPECT_TRUE(List().LoadCurrentBlock(4));
    EXPECT_EQ(List().BlockBufferLength(), 800u);
    ASSERT_NE(List().BlockBuffer(), nullptr);
    EXPECT_TRUE(List().LoadCurrentBlock(14));
    EXPECT_EQ(List().BlockBufferLength(), 400u);
}

TEST_F(ListViewTest, DoubleClickSelectsTheRowAndAsksForItsDetails)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    Frame().show();
    // The window is laid out and its events handled before the spy exists, so only the double
    // click's emission is counted.
    Pump();
    QSignalSpy details(&List(), &CMyListView::BlockDetailsRequested);
    const QRect cell = List().visualRect(List().model()->index(6, 0));
    // A double click does two things: row 6 becomes current, and one BlockDetailsRequested carries
    // row 6's chunk.
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(List().CurrentRow(), 6);
    ASSERT_EQ(details.count(), 1);
    EXPECT_EQ(details.at(0).at(0).toInt(), List().Listing().RowChunk(6));
}

// One navigation case: the row selected first, the command run, the row expected afterwards and
// how many beeps the command should cost. For example, "next file stops on the tapemark" goes from
// row 4 to the tapemark at 7, while "previous file from a tapemark" skips the mark it starts on,
// going from 7 to 3.
struct NavCase {
    const char* name;
    bool blocksOnly;  // BlocksOnly(5) instead of TwoDataSets()
    int from;
    int command;
    int to;
    int beeps;
};

// TwoDataSets: tapemarks on rows 3, 7, 10, 13, 16, 19, 20 of 21.
// clang-format off
const NavCase kNavCases[] = {
    {"next block steps",                 false, 5,  ID_NEXT_BLOCK,     6,  0},
    {"next block over a tapemark",       false, 2,  ID_NEXT_BLOCK,     3,  0},
    {"next block on the last row",       false, 20, ID_NEXT_BLOCK,     20, 1},
    {"previous block steps",             false, 5,  ID_PREVIOUS_BLOCK, 4,  0},
    {"previous block on row 0",          false, 0,  ID_PREVIOUS_BLOCK, 0,  1},
    {"next file stops on the tapemark",  false, 4,  ID_NEXT_FILE,      7,  0},
    {"next file from a tapemark",        false, 7,  ID_NEXT_FILE,      10, 0},
    {"next file to the last tapemark",   false, 19, ID_NEXT_FILE,      20, 0},
    {"next file on the last row",        false, 20, ID_NEXT_FILE,      20, 1},
    {"previous file to the tapemark",    false, 5,  ID_PREVIOUS_FILE,  3,  0},
    {"previous file from a tapemark",    false, 7,  ID_PREVIOUS_FILE,  3,  0},
    {"previous file without one",        false, 2,  ID_PREVIOUS_FILE,  0,  1},
    {"next file without a tapemark",     true,  1,  ID_NEXT_FILE,      4,  1},
    {"next file on the last, no mark",   true,  4,  ID_NEXT_FILE,      4,  1},
    {"previous file on row 0",           true,  0,  ID_PREVIOUS_FILE,  0,  1},
};
// clang-format on

TEST_F(ListViewTest, NavigationCommands)
{
    // Each case opens its tape afresh and ends with Quit, so no selection or beep carries over
    // into the next case.
    for (const NavCase& c : kNavCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartWith(c.blocksOnly ? BlocksOnly(5) : TwoDataSets()));
        List().SelectRow(c.from);
        // Reset after SelectRow, so only beeps from the command itself are counted.
        beeps = 0;
        // Execute returns true even when the command can only beep. For instance, BlocksOnly(5)
        // has rows 0 to 4 and no tapemark, so next file from row 1 lands on row 4 and beeps once.
        EXPECT_TRUE(Frame().Execute(c.command));
        EXPECT_EQ(List().CurrentRow(), c.to);
        EXPECT_EQ(List().CurrentChunk(), List().Listing().RowChunk(c.to));
        EXPECT_EQ(beeps, c.beeps);
        Quit();
    }
}

TEST_F(ListViewTest, NavigationKeysWorkWithTheFocusInTheDataView)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    Frame().show();
    // QApplication::focusWidget is null unless a window is active, so the frame is activated and
    // the data view focused before any key is sent.
    QApplication::setActiveWindow(&Frame());
    Data().setFocus();
    Pump();
    ASSERT_TRUE(Frame().FocusInDataView());
    // From row 0: F8 steps to row 1, Shift+F8 goes to the tapemark on row 3, and F7 steps back to
    // row 2, all without a beep.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    EXPECT_EQ(List().CurrentRow(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(List().CurrentRow(), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    EXPECT_EQ(List().CurrentRow(), 2);
    EXPECT_EQ(beeps, 0);
}

TEST_F(ListViewTest, CloseEmptiesTheListAndTheDataView)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    ASSERT_TRUE(Frame().Execute(ID_FILE_CLOSE_TAPE));
    EXPECT_EQ(List().model()->rowCount(), 0);
    // -1 means no row is current.
    EXPECT_EQ(List().CurrentRow(), -1);
    EXPECT_FALSE(Data().HoldsBytes());
    // Navigation commands are disabled once no tape is open.
    EXPECT_FALSE(Frame().Action(ID_NEXT_BLOCK)->isEnabled());
    EXPECT_EQ(Frame().windowTitle(), "Untitled - Ordavis64");
}

TEST_F(ListViewTest, AFailedOpenLeavesAnEmptyWindowNotTheOldRows)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    const std::string bad = images.filePath("missing.aws").toStdString();
    // A missing file fails the open with one Error message. The previous tape's rows are dropped,
    // not kept, and Close is disabled as if nothing were open.
    EXPECT_FALSE(Frame().OpenDocumentFile(bad));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Error);
    EXPECT_EQ(List().model()->rowCount(), 0);
    EXPECT_FALSE(Data().HoldsBytes());
    EXPECT_FALSE(Frame().Action(ID_FILE_CLOSE_TAPE)->isEnabled());
}

TEST_F(ListViewTest, AnEmptyImageGivesAnEmptyListAndAnEnabledWindow)
{
    ASSERT_TRUE(Start({}));
    const std::string path = images.filePath("empty.aws").toStdString();
    { std::FILE* f = std::fopen(path.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
    // The open's result is not checked; the test only requires an empty list and a frame that is
    // enabled again afterwards.
    Frame().OpenDocumentFile(path);
    EXPECT_EQ(List().model()->rowCount(), 0);
    EXPECT_TRUE(Frame().isEnabled());
}

}  // namespace
}  // namespace framefix
