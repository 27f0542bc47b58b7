// Tape Summary and Block Details opened from the browser on generated tapes:
// the command, its enable rule, the title, the report text in "Courier" 10
// points on white shown from its first line, and the remembered placement.

#include <QAction>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolBar>

#include "browser/dialogs/BlockDetailDlg.h"
#include "browser/dialogs/TapeSummaryDlg.h"
#include "browser/ui/CommandIds.h"
#include "tape/report/BlockDetails.h"
#include "tape/report/TapeSummary.h"
#include "tests/browser/dialogs/DialogsFixture.h"
#include "tests/browser/frame/FrameFixture.h"
#include "utility/widgets/ReportTextView.h"

namespace dialogsfix {
namespace {

using framefix::FrameTest;

// Filled inside the hook, because the dialog only exists while it is modal. The defaults selection
// = true and scroll = -1 fail the expectations if Look never filled them.
struct SeenReport {
    bool isSummary = false;
    bool isDetails = false;
    QString title;
    QString text;
    QFont font;
    QColor base;
    bool selection = true;
    int scroll = -1;
    QWidget* parent = nullptr;
};

// A dialog that is not a report leaves every field at its default, so both type flags stay false.
SeenReport Look(QDialog& dialog)
{
    SeenReport seen;
    auto* report = dynamic_cast<CReportDlg*>(&dialog);
    if (report == nullptr)
        return seen;
    seen.isSummary = dynamic_cast<CTapeSummaryDlg*>(&dialog) != nullptr;
    seen.isDetails = dynamic_cast<CBlockDetailDlg*>(&dialog) != nullptr;
    seen.title = dialog.windowTitle();
    seen.text = report->Edit()->DisplayText();
    seen.font = report->Edit()->font();
    seen.base = report->Edit()->palette().color(QPalette::Base);
    seen.selection = report->Edit()->HasSelection();
    seen.scroll = report->Edit()->verticalScrollBar()->value();
    seen.parent = dialog.parentWidget();
    return seen;
}

class ReportDialogsTest : public FrameTest {};

TEST_F(ReportDialogsTest, TapeSummaryShowsTheReportOfTheOpenTape)
{
    ASSERT_TRUE(StartWith(framefix::TwoDataSets(), "summary.aws"));
    Frame().UpdateCommandUI();
    ASSERT_NE(Frame().Action(ID_TAPE_SUMMARY), nullptr);
    EXPECT_TRUE(Frame().Action(ID_TAPE_SUMMARY)->isEnabled());
    EXPECT_TRUE(Frame().ToolBar()->actions().contains(Frame().Action(ID_TAPE_SUMMARY)));

    SeenReport seen;
    // ModalAnswer answers every modal dialog with the lambda and counts them, so Count shows how
    // many opened.
    ModalAnswer answer([&](QDialog& dialog) {
        seen = Look(dialog);
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_TRUE(Frame().Execute(ID_TAPE_SUMMARY));
    ASSERT_EQ(answer.Count(), 1);
    EXPECT_TRUE(seen.isSummary);
    EXPECT_EQ(seen.title, QString::fromStdString(TapeSummaryTitle(Doc())));
    EXPECT_EQ(seen.title, " Volume \"VOL001\" Summary");
    const std::string text = TapeSummaryText(Doc(), List().Listing());
    // The shown text must be the report built from the same document and listing, passed through
    // ReportToDisplay; it carries no carriage returns.
    EXPECT_EQ(seen.text, CReportDlg::ReportToDisplay(text));
    EXPECT_TRUE(seen.text.startsWith("Tape Summary for uncompressed file:"));
    EXPECT_TRUE(seen.text.contains("    Total Logical Files:                  2\n")) << seen.text.toStdString();
    EXPECT_FALSE(seen.text.contains('\r'));
    EXPECT_EQ(seen.font.family(), "Courier");
    EXPECT_EQ(seen.font.pointSize(), 10);
    EXPECT_EQ(seen.base, QColor(Qt::white));
    EXPECT_FALSE(seen.selection);
    EXPECT_EQ(seen.scroll, 0);
    // The report is parented to the list view, not to the frame.
    EXPECT_EQ(seen.parent, &List());
}

TEST_F(ReportDialogsTest, TapeSummaryNeedsATape)
{
    ASSERT_TRUE(Start({}));
    ModalAnswer answer([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().Action(ID_TAPE_SUMMARY)->isEnabled());
    // With no tape the command is both disabled and refused when executed directly, and no dialog
    // opens.
    EXPECT_FALSE(Frame().Execute(ID_TAPE_SUMMARY));
    EXPECT_EQ(answer.Count(), 0);
}

// Two routes to the same dialog: the list's command on the selected row, and a double-click on a
// row. Each opens one dialog, in that order.
TEST_F(ReportDialogsTest, BlockDetailsFromTheContextCommandAndADoubleClick)
{
    ASSERT_TRUE(StartWith(framefix::TwoDataSets(), "details.aws"));
    Frame().show();
    Pump();
    std::vector<SeenReport> seen;
    ModalAnswer answer([&](QDialog& dialog) {
        seen.push_back(Look(dialog));
        return static_cast<int>(QDialog::Rejected);
    });

    List().SelectRow(5);
    EXPECT_TRUE(List().HandleCommand(ID_BLOCK_DETAILS));
    const QRect cell = List().visualRect(List().model()->index(3, 0));
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(seen.size(), 2u);

    // The selection and loaded block are restored so BlockDetailsText is built from the same block
    // buffer the dialog used.
    List().SelectRow(5);
    List().LoadCurrentBlock(5);
    const std::string block = BlockDetailsText(Doc(), List().Listing(), 5, List().BlockBufferLength());
    EXPECT_TRUE(seen[0].isDetails);
    EXPECT_EQ(seen[0].title, "Block Details");
    EXPECT_EQ(seen[0].text, CReportDlg::ReportToDisplay(block));
    // Row 5 is the second data block of file 2, since file 1 holds the labels and row 3 is its
    // tapemark; 800 bytes is 0x320.
    EXPECT_TRUE(seen[0].text.contains("File: 2   Block: 2    Len: 800 bytes   (320 hex)")) << seen[0].text.toStdString();
    EXPECT_EQ(seen[0].font.family(), "Courier");
    EXPECT_EQ(seen[0].base, QColor(Qt::white));
    EXPECT_FALSE(seen[0].selection);

    // Row 3 is a tapemark.
    EXPECT_TRUE(seen[1].text.contains("    *** TAPEMARK ***")) << seen[1].text.toStdString();
    EXPECT_TRUE(seen[1].text.contains("Flags:    TapeMark ")) << seen[1].text.toStdString();
}

TEST_F(ReportDialogsTest, ReportDialogsReopenWhereTheyWereLeft)
{
    // Each ModalAnswer lives in its own block, so the first is gone before the second opens the
    // dialog again.
    ASSERT_TRUE(StartWith(framefix::TwoDataSets(), "placed.aws"));
    QRect left;
    QRect reopened;
    {
        ModalAnswer answer([&](QDialog& dialog) {
            // The dialog is moved and enlarged by 40 x 30, and its geometry is read back after
            // Pump so that whatever placement the window system settled on is what gets compared.
            dialog.setGeometry(QRect(QPoint(70, 50), dialog.size() + QSize(40, 30)));
            Pump();
            left = dialog.geometry();
            return static_cast<int>(QDialog::Accepted);
        });
        ASSERT_TRUE(Frame().Execute(ID_TAPE_SUMMARY));
    }
    {
        ModalAnswer answer([&](QDialog& dialog) {
            reopened = dialog.geometry();
            return static_cast<int>(QDialog::Accepted);
        });
        ASSERT_TRUE(Frame().Execute(ID_TAPE_SUMMARY));
    }
    EXPECT_EQ(reopened, left);
    // The placement is stored under the group PositionGroup gives for template 0x88, with the
    // valid mark RestorableRect requires set to 1.
    EXPECT_EQ(QSettings().value("WindowPositions/ID=0x00000088/(valid)").toInt(), 1);
}

TEST_F(ReportDialogsTest, AReportOfManyMegabytesOpensWhole)
{
    // About 60 MB of report in lines like the per-file sections of a tape
    // with a million files; the view takes it in one go.
    std::string text;
    const std::string line = "    Chunk count:                          1\r\n";
    // 1.2 million lines gives about 60 MB of text.
    const int lines = 1'200'000;
    // Reserving the size up front keeps the string from reallocating while the text is built.
    text.reserve(line.size() * lines + 16);
    text += "first line\r\n";
    for (int i = 0; i < lines; ++i)
        text += line;
    // Opened without a parent and shown modelessly, so the test can inspect it and close it with
    // reject.
    CTapeSummaryDlg dialog(nullptr);
    dialog.SetReportText(text);
    dialog.show();
    Pump();
    // Line count is the first line, 1.2 million chunk lines, and the empty line after the final
    // CRLF.
    EXPECT_EQ(dialog.Edit()->LineCount(), static_cast<std::size_t>(lines) + 2);
    EXPECT_EQ(dialog.Edit()->verticalScrollBar()->value(), 0);
    // The scroll bar counts lines rather than pixels, so its maximum is close to the line count.
    EXPECT_GT(dialog.Edit()->verticalScrollBar()->maximum(), lines - 100);
    EXPECT_FALSE(dialog.Edit()->HasSelection());
    EXPECT_EQ(dialog.Edit()->LineText(0), "first line");
    // Index `lines` is the last chunk line, because index 0 is "first line".
    EXPECT_EQ(dialog.Edit()->LineText(lines), "    Chunk count:                          1");
    dialog.reject();
}

}  // namespace
}  // namespace dialogsfix
