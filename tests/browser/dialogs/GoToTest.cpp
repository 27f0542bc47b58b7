// Go To on standard-labeled tapes: the enable rule, the entries offered, the
// jump to the first block of each data set's data file (two data sets of the
// same name, an empty data file, a header file at the very end), the choice
// remembered while the tape stays open, the quarter-page scroll, and the data
// view passing the command on.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>

#include "browser/dialogs/GoToDlg.h"
#include "browser/ui/CommandIds.h"
#include "tests/browser/dialogs/DialogsFixture.h"
#include "tests/browser/frame/FrameFixture.h"

namespace dialogsfix {
namespace {

using framefix::FrameTest;
namespace tb = tapebuild;

// One chunk per block, so rows and chunks have the same numbers:
//  0 VOL1 | 1 HDR1 2 HDR2 3 TM | 4-5 data 6 TM | 7 EOF1 8 EOF2 9 TM
// 10 HDR1 11 HDR2 12 TM | 13-15 data 16 TM | 17 EOF1 18 EOF2 19 TM
// 20 HDR1 21 HDR2 22 TM | 23 TM (empty data file) | 24 EOF1 25 EOF2 26 TM
// 27 HDR1 28 HDR2 (end of tape, no tapemark)
tb::Image AwkwardLabels()
{
    tb::TapePlan plan(tb::Format::Aws);
    plan.Vol1("VOL002")
        .Hdr("SAME.NAME").TapeMark().Blocks(2, 400, tb::Fill::Text).TapeMark().Eof("SAME.NAME").TapeMark()
        .Hdr("SAME.NAME").TapeMark().Blocks(3, 300, tb::Fill::Text).TapeMark().Eof("SAME.NAME").TapeMark()
        .Hdr("EMPTY.FILE").TapeMark().TapeMark().Eof("EMPTY.FILE").TapeMark()
        .Hdr("LAST.FILE");
    return tb::Build(plan);
}

// Two data sets of many blocks each, for the scroll position.
tb::Image LongDataSets()
{
    tb::TapePlan plan(tb::Format::Aws);
    plan.Vol1("VOL003")
        .Hdr("FIRST").TapeMark().Blocks(400, 100, tb::Fill::Pattern).TapeMark().Eof("FIRST").TapeMark()
        .Hdr("SECOND").TapeMark().Blocks(400, 100, tb::Fill::Pattern).TapeMark().Eof("SECOND").TapeMark()
        .TapeMark();
    return tb::Build(plan);
}

class GoToTest : public FrameTest {
protected:
    // Runs Go To choosing entry index (-1: Cancel); gives what the dialog offered.
    QStringList GoTo(int index, int* preselected = nullptr)
    {
        QStringList offered;
        ModalAnswer answer([&](QDialog& dialog) {
            auto* go = dynamic_cast<CGoToDlg*>(&dialog);
            if (go == nullptr)
                return static_cast<int>(QDialog::Rejected);
            for (int i = 0; i < go->Combo()->count(); ++i)
                offered << go->Combo()->itemText(i);
            if (preselected != nullptr)
                *preselected = go->Combo()->currentIndex();
            if (index < 0) {
                go->reject();
                return static_cast<int>(QDialog::Rejected);
            }
            go->Combo()->setCurrentIndex(index);
            go->accept();
            return static_cast<int>(QDialog::Accepted);
        });
        Frame().Execute(ID_GOTO);
        return offered;
    }
};

TEST_F(GoToTest, EachEntryJumpsToItsOwnDataFile)
{
    ASSERT_TRUE(StartWith(AwkwardLabels(), "labels.aws"));
    ASSERT_EQ(List().model()->rowCount(), 29);
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().Action(ID_GOTO)->isEnabled());
    EXPECT_EQ(Frame().Action(ID_GOTO)->shortcut(), QKeySequence("Ctrl+G"));

    const QStringList expectedEntries{"SAME.NAME", "SAME.NAME", "EMPTY.FILE", "LAST.FILE"};
    struct Jump {
        int index;
        int row;
        const char* why;
    };
    const Jump jumps[] = {
        {0, 4, "first data block of the first SAME.NAME"},
        {1, 13, "first data block of the second SAME.NAME"},
        {2, 23, "the second tapemark of an empty data file"},
        {3, 27, "the HDR1 block itself when no tapemark follows"},
    };
    for (const Jump& jump : jumps) {
        List().SelectRow(0);
        EXPECT_EQ(GoTo(jump.index), expectedEntries) << jump.why;
        EXPECT_EQ(List().CurrentRow(), jump.row) << jump.why;
        EXPECT_EQ(List().CurrentChunk(), jump.row) << jump.why;
        EXPECT_EQ(List().GoToSelection(), jump.index) << jump.why;
    }
}

TEST_F(GoToTest, TheChoiceIsRememberedWhileTheTapeStaysOpen)
{
    const std::string path = Write(AwkwardLabels(), "remember.aws");
    ASSERT_TRUE(Start({path}));
    int preselected = -1;
    GoTo(2, &preselected);
    EXPECT_EQ(preselected, 0);
    GoTo(-1, &preselected);
    EXPECT_EQ(preselected, 2);
    // Cancel leaves the row and the choice alone.
    EXPECT_EQ(List().CurrentRow(), 23);
    EXPECT_EQ(List().GoToSelection(), 2);

    ASSERT_TRUE(Frame().OpenDocumentFile(path));
    GoTo(-1, &preselected);
    EXPECT_EQ(preselected, 0);
}

TEST_F(GoToTest, OnlyWithLabeledFiles)
{
    ASSERT_TRUE(StartWith(framefix::BlocksOnly(5), "plain.aws"));
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().Action(ID_GOTO)->isEnabled());
    EXPECT_FALSE(Data().IsCommandEnabled(ID_GOTO));
    ModalAnswer answer([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    EXPECT_FALSE(Frame().Execute(ID_GOTO));
    EXPECT_EQ(answer.Count(), 0);
    Frame().CloseDocument();
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().Action(ID_GOTO)->isEnabled());
}

TEST_F(GoToTest, TheDataViewPassesTheCommandOn)
{
    ASSERT_TRUE(StartWith(AwkwardLabels(), "forward.aws"));
    EXPECT_TRUE(Data().IsCommandEnabled(ID_GOTO));
    ModalAnswer answer([](QDialog& dialog) {
        auto* go = dynamic_cast<CGoToDlg*>(&dialog);
        go->Combo()->setCurrentIndex(1);
        go->accept();
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_TRUE(Data().HandleCommand(ID_GOTO));
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(List().CurrentRow(), 13);
}

TEST_F(GoToTest, TheTargetStandsAQuarterPageBelowTheTop)
{
    ASSERT_TRUE(StartWith(LongDataSets(), "long.aws"));
    Frame().resize(700, 500);
    Frame().show();
    Pump();
    const int perPage = List().viewport()->height() / List().RowHeight();
    ASSERT_GT(perPage, 4);

    GoTo(1);
    Pump();
    // Rows: 0 VOL1, 1-2 HDR, 3 TM, 4-403 data, 404 TM, 405-406 EOF, 407 TM,
    // 408-409 HDR, 410 TM, 411 first block of SECOND.
    ASSERT_EQ(List().CurrentRow(), 411);
    EXPECT_EQ(List().rowAt(0), 411 - perPage / 4);

    GoTo(0);
    Pump();
    ASSERT_EQ(List().CurrentRow(), 4);
    EXPECT_EQ(List().rowAt(0), std::max(0, 4 - perPage / 4));
}

TEST(GoToDropDownTest, TenThousandDataSetsOpenABoundedListWithAScrollBar)
{
    CGoToDlg dialog(nullptr);
    for (int i = 0; i < 10000; ++i)
        dialog.m_arrEntries << QStringLiteral("DATA.SET.%1").arg(i, 5, 10, QLatin1Char('0'));
    dialog.show();
    QApplication::processEvents();
    QComboBox* combo = dialog.Combo();
    ASSERT_EQ(combo->count(), 10000);
    combo->showPopup();
    QApplication::processEvents();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    const int row = list->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    // Rows in sight, counted from what the view lays out (a row's drawn
    // height can be a fraction of a pixel below its size hint).
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    const QModelIndex bottom = list->indexAt(QPoint(1, list->viewport()->height() - 2));
    ASSERT_TRUE(top.isValid() && bottom.isValid());
    const int shown = bottom.row() - top.row() + 1;
    EXPECT_LE(shown, CGoToDlg::kVisibleItems);
    EXPECT_GE(shown, CGoToDlg::kVisibleItems - 1);
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    EXPECT_LE(list->window()->height(), (CGoToDlg::kVisibleItems + 2) * row);  // not the whole screen
    combo->hidePopup();
}

}  // namespace
}  // namespace dialogsfix
