// File > Members...: enabled on the rows of a file that holds a library
// unload, the members listed with their statistics, and View showing one as
// text lines in the EBCDIC code page in force.

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <string>

#include "browser/dialogs/MembersDlg.h"
#include "browser/frame/MembersCommand.h"
#include "browser/ui/CommandIds.h"
#include "browser/ui/ModalDialog.h"
#include "tests/browser/frame/FrameFixture.h"
#include "tests/tape/members/UnloadWriter.h"
#include "utility/widgets/ReportTextView.h"

namespace {

namespace ut = unloadtest;

class MembersDlgTest : public framefix::FrameTest {
protected:
    // The hook is reset to a plain reject before the base teardown, so no dialog opened during
    // teardown reaches the test's hook, whose by-reference captures have gone out of scope by
    // then.
    void TearDown() override
    {
        SetModalHook([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
        FrameTest::TearDown();
    }
};

TEST_F(MembersDlgTest, ListsTheMembersAndViewsOneAsText)
{
    ut::Library library;
    // HELLO has one alias, HI, and statistics with 2 current lines. These give the 2 and the user
    // shown on both its row and the alias row.
    ut::Member hello{"HELLO", {}, {"HI"}, ut::Stats{}};
    hello.stats->currentLines = 2;
    // Two fixed 80-byte records in 800-byte blocks, each padded with blanks to 80. The viewed text
    // carries the lines without their trailing blanks.
    hello.blocks = ut::MemberBlocks(tapebuild::RecordFormat::FB, 80, 800,
                                    {ut::Ebcdic(std::string("FIRST LINE") + std::string(70, ' ')),
                                     ut::Ebcdic(std::string("SECOND LINE") + std::string(69, ' '))});
    // A member with no statistics lists 0 lines and an empty user column.
    ut::Member empty{"EMPTY", {}, {}, std::nullopt};
    library.members = {empty, hello};
    ASSERT_TRUE(StartWith(ut::UnloadTape(ut::UnloadRecords(library), tapebuild::Format::HetZlib), "lib.het"));

    // Row 0 is VOL1 (file 1, labels): no library there.
    List().SelectRow(0);
    Pump();
    Frame().UpdateCommandUI();
    // Rows 0 to 2 are label records and row 3 the tapemark, so only row 4 onward belongs to the
    // library file.
    EXPECT_FALSE(Frame().Action(ID_FILE_MEMBERS)->isEnabled());
    // The first data block of the library (after VOL1, HDR1, HDR2 and a tapemark).
    List().SelectRow(4);
    Pump();
    Frame().UpdateCommandUI();
    ASSERT_TRUE(Frame().Action(ID_FILE_MEMBERS)->isEnabled());

    QStringList names;
    QString summary;
    QString viewed;
    QString viewTitle;
    // One hook serves both dialogs. In the members dialog it records the rows, selects HELLO and
    // clicks View, and the text dialog opened by that click reaches this same hook before the
    // click returns.
    SetModalHook([&](QDialog& dialog) {
        if (auto* members = dynamic_cast<CMembersDlg*>(&dialog)) {
            summary = members->Summary()->text();
            for (int i = 0; i < members->List()->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* row = members->List()->topLevelItem(i);
                // Each row is recorded as columns 0, 1, 3 and 8 joined with '|'. For an alias,
                // column 1 names the member it points to.
                names << row->text(0) + "|" + row->text(1) + "|" + row->text(3) + "|" + row->text(8);
                if (row->text(0) == "HELLO")
                    members->List()->setCurrentItem(members->List()->topLevelItem(i));
            }
            members->ViewButton()->click();
            return static_cast<int>(QDialog::Rejected);
        }
        if (auto* text = dynamic_cast<CMemberTextDlg*>(&dialog)) {
            viewTitle = text->windowTitle();
            viewed = text->findChild<CReportTextView*>()->DisplayText();
            return static_cast<int>(QDialog::Rejected);
        }
        return static_cast<int>(QDialog::Rejected);
    });
    ASSERT_TRUE(Frame().Execute(ID_FILE_MEMBERS));
    // Rows keep the library's order (EMPTY before HELLO), with HI's alias row after its member.
    EXPECT_EQ(names, QStringList({"EMPTY||0|", "HELLO||2|IBMUSER", "HI|HELLO|2|IBMUSER"}));
    EXPECT_TRUE(summary.startsWith("2 members and 1 alias, record format FB, record length 80.")) << summary.toStdString();
    EXPECT_TRUE(viewTitle.startsWith("HELLO - ")) << viewTitle.toStdString();
    EXPECT_EQ(viewed, "FIRST LINE\nSECOND LINE\n");
    EXPECT_TRUE(sink.messages.empty()) << sink.messages.front().text;
}

}  // namespace
