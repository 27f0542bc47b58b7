// The enable and check rules of the window's commands: with no tape, with a
// tape and the focus in either pane; and which items are offered at all.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QToolBar>

#include "browser/CommandIds.h"
#include "tests/frame/FrameFixture.h"

namespace framefix {
namespace {

// Where FocusOn puts the keyboard focus; None only shows the window and refreshes the command
// states.
enum class Focus { None, List, Data };

// One row per command: whether its action is expected enabled with no tape loaded, and with a tape
// while the list or the data view has the focus.
struct EnableCase {
    int id;
    bool noTape;
    bool focusList;  // tape loaded
    bool focusData;  // tape loaded
};

// clang-format off
const EnableCase kEnableCases[] = {
    {ID_FILE_OPEN,          true,  true,  true},
    {ID_FILE_CLOSE_TAPE,    false, true,  true},
    {ID_APP_EXIT,           true,  true,  true},
    {ID_EDIT_COPY,          false, false, false},  // nothing selected yet
    {ID_EDIT_HEX_AREA,      false, false, true},
    {ID_EDIT_TEXT_AREA,     false, false, true},
    {ID_EDIT_FIND,          false, true,  true},
    {ID_EDIT_FIND_NEXT,     false, false, false},  // nothing to find yet
    {ID_EDIT_FIND_PREVIOUS, false, false, false},
    {ID_PREVIOUS_FILE,      false, true,  true},
    {ID_PREVIOUS_BLOCK,     false, true,  true},
    {ID_NEXT_BLOCK,         false, true,  true},
    {ID_NEXT_FILE,          false, true,  true},
    {ID_VIEW_TOOLBAR,       true,  true,  true},
    {ID_VIEW_STATUS_BAR,    true,  true,  true},
    {ID_VIEW_SHOW_HEX,      false, true,  true},
    {ID_VIEW_ASCII,         false, true,  true},
    {ID_VIEW_EBCDIC,        false, true,  true},
    {ID_NEXT_PANE,          true,  true,  true},
    {ID_PREV_PANE,          true,  true,  true},
    {ID_VIEW_HEX_AND_TEXT,  false, true,  true},
    {ID_VIEW_TEXT_ONLY,     false, true,  true},
};
// clang-format on

class CommandTableTest : public FrameTest {
protected:
    void FocusOn(Focus focus)
    {
        // The window is shown and made active before a pane takes the focus, and UpdateCommandUI
        // runs last so that the states read by Enabled and Checked are computed after the focus
        // has moved.
        Frame().show();
        QApplication::setActiveWindow(&Frame());
        if (focus == Focus::List)
            List().setFocus(Qt::OtherFocusReason);
        else if (focus == Focus::Data)
            Data().setFocus(Qt::OtherFocusReason);
        Pump();
        Frame().UpdateCommandUI();
    }
    [[nodiscard]] bool Enabled(int id) const
    {
        const QAction* action = Frame().Action(id);
        // A missing action fails the test without stopping it and counts as disabled, so one
        // absent id does not end the loop over the table.
        EXPECT_NE(action, nullptr) << id;
        return action != nullptr && action->isEnabled();
    }
    [[nodiscard]] bool Checked(int id) const
    {
        const QAction* action = Frame().Action(id);
        EXPECT_NE(action, nullptr) << id;
        return action != nullptr && action->isChecked();
    }
};

TEST_F(CommandTableTest, WithNoTapeOnlyTheAlwaysCommandsAreEnabled)
{
    ASSERT_TRUE(Start({}));
    FocusOn(Focus::List);
    // With no tape, only the rows whose noTape is true are expected enabled: open, exit, the two
    // bars and the pane switches.
    for (const EnableCase& c : kEnableCases)
        EXPECT_EQ(Enabled(c.id), c.noTape) << "command " << c.id;
}

TEST_F(CommandTableTest, WithATapeAndTheFocusInTheList)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    FocusOn(Focus::List);
    // Confirms that the focus really landed in the list; otherwise the rows would be checked
    // against the wrong column.
    ASSERT_TRUE(Frame().FocusInListView());
    for (const EnableCase& c : kEnableCases)
        EXPECT_EQ(Enabled(c.id), c.focusList) << "command " << c.id;
}

TEST_F(CommandTableTest, WithATapeAndTheFocusInTheDataView)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    FocusOn(Focus::Data);
    ASSERT_TRUE(Frame().FocusInDataView());
    for (const EnableCase& c : kEnableCases)
        EXPECT_EQ(Enabled(c.id), c.focusData) << "command " << c.id;
}

TEST_F(CommandTableTest, FreshSettingsCheckHexEbcdicAndBothBars)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    FocusOn(Focus::Data);
    EXPECT_TRUE(Checked(ID_VIEW_SHOW_HEX));
    EXPECT_TRUE(Checked(ID_VIEW_HEX_AND_TEXT));
    EXPECT_FALSE(Checked(ID_VIEW_TEXT_ONLY));
    EXPECT_TRUE(Checked(ID_VIEW_EBCDIC));
    EXPECT_FALSE(Checked(ID_VIEW_ASCII));
    EXPECT_TRUE(Checked(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(Checked(ID_VIEW_STATUS_BAR));
    // Exactly one of the hex and text areas is checked, whichever it is.
    EXPECT_NE(Checked(ID_EDIT_HEX_AREA), Checked(ID_EDIT_TEXT_AREA));
}

TEST_F(CommandTableTest, TextOnlyHidesHexAndGreysHexArea)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    FocusOn(Focus::Data);
    ASSERT_TRUE(Frame().Execute(ID_VIEW_TEXT_ONLY));
    // The checked and enabled states are read from the actions, so they are refreshed after the
    // command runs.
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Checked(ID_VIEW_SHOW_HEX));
    EXPECT_TRUE(Checked(ID_VIEW_TEXT_ONLY));
    EXPECT_FALSE(Enabled(ID_EDIT_HEX_AREA));
    EXPECT_TRUE(Enabled(ID_EDIT_TEXT_AREA));
    // "text only" while the hex area is hidden changes nothing.
    EXPECT_FALSE(Frame().Execute(ID_VIEW_TEXT_ONLY));
    EXPECT_FALSE(Data().IsViewHex());
    // "hex and text" brings it back; a second press changes nothing.
    EXPECT_TRUE(Frame().Execute(ID_VIEW_HEX_AND_TEXT));
    EXPECT_TRUE(Data().IsViewHex());
    EXPECT_FALSE(Frame().Execute(ID_VIEW_HEX_AND_TEXT));
    EXPECT_TRUE(Data().IsViewHex());
}

TEST_F(CommandTableTest, AsciiAndEbcdicAreForwardedWhereverTheFocusIs)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    // The focus is in the list, yet ASCII and EBCDIC still switch the data view's mode.
    FocusOn(Focus::List);
    EXPECT_TRUE(Frame().Execute(ID_VIEW_ASCII));
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Checked(ID_VIEW_ASCII));
    EXPECT_FALSE(Checked(ID_VIEW_EBCDIC));
    EXPECT_FALSE(Data().IsEbcdicMode());
    EXPECT_TRUE(Frame().Execute(ID_VIEW_EBCDIC));
    EXPECT_TRUE(Data().IsEbcdicMode());
}

TEST_F(CommandTableTest, CopyIsEnabledBySelectionAndFillsTheClipboard)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    FocusOn(Focus::List);
    // The clipboard is cleared first, so any text found afterwards can only come from the copy;
    // the selection is made in the data view while the list keeps the focus.
    QApplication::clipboard()->clear();
    Data().SelectAll();
    Frame().UpdateCommandUI();
    ASSERT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Frame().Execute(ID_EDIT_COPY));
    EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(CommandTableTest, EveryCommandIsOfferedWithItsToolbarButtons)
{
    ASSERT_TRUE(Start({}));
    // These commands have no row in the enable table, but each must still exist as an action.
    for (const int id : {ID_EDIT_FIND, ID_EDIT_FIND_NEXT, ID_EDIT_FIND_PREVIOUS, ID_FILE_PAGE_SETUP, ID_FILE_PRINT,
                         ID_FILE_PRINT_PREVIEW, ID_DISPLAY_FORMAT, ID_DISPLAY_FONT, ID_PRINTER_FONT, ID_ORDAVIS_HELP,
                         ID_APP_ABOUT, ID_DLL_VERSIONS})
        EXPECT_NE(Frame().Action(id), nullptr) << id;

    QStringList menus;
    // Only visible top-level menus are counted, and they must appear in this order.
    for (QAction* menu : Frame().menuBar()->actions())
        if (menu->isVisible())
            menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Help"}));

    QList<int> buttons;
    for (QAction* action : Frame().ToolBar()->actions())
        buttons << (action->isSeparator() ? 0 : action->data().toInt());
    // The toolbar's order, with 0 standing for a separator; every other entry is the command id
    // held in the button's data.
    const QList<int> expected{ID_FILE_OPEN,     0,
                              ID_EDIT_COPY,     0,
                              ID_FILE_PAGE_SETUP, ID_FILE_PRINT_PREVIEW,
                              ID_FILE_PRINT,    0,
                              ID_TAPE_SUMMARY,  0,
                              ID_EDIT_FIND,     ID_EDIT_FIND_PREVIOUS,
                              ID_EDIT_FIND_NEXT, 0,
                              ID_PREVIOUS_FILE, ID_PREVIOUS_BLOCK,
                              ID_GOTO,          ID_NEXT_BLOCK,
                              ID_NEXT_FILE,     0,
                              ID_VIEW_HEX_AND_TEXT, ID_VIEW_TEXT_ONLY,
                              0,                ID_VIEW_ASCII,
                              ID_VIEW_EBCDIC,   0,
                              ID_DISPLAY_FORMAT, 0,
                              ID_ORDAVIS_HELP};
    EXPECT_EQ(buttons, expected);
    // Every button except a separator must carry an icon.
    for (QAction* action : Frame().ToolBar()->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->data().toInt();
        }
    }
}

TEST_F(CommandTableTest, PromptsAndTooltipsComeFromOneText)
{
    ASSERT_TRUE(Start({}));
    // One command's status tip and tool tip may differ, as "Record" and "Block" do here.
    EXPECT_EQ(Frame().Action(ID_NEXT_BLOCK)->statusTip(), "Forward Space Record");
    EXPECT_EQ(Frame().Action(ID_NEXT_BLOCK)->toolTip(), "Forward Space Block");
    EXPECT_EQ(Frame().Action(ID_FILE_OPEN)->shortcut(), QKeySequence("Ctrl+O"));
    // Copy answers to two shortcuts, kept in this order.
    EXPECT_EQ(Frame().Action(ID_EDIT_COPY)->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}));
    // Named in the menu text, but the data view's control takes these keys.
    EXPECT_TRUE(Frame().Action(ID_VIEW_ASCII)->shortcut().isEmpty());
    EXPECT_TRUE(Frame().Action(ID_EDIT_TEXT_AREA)->shortcut().isEmpty());
}

}  // namespace
}  // namespace framefix
