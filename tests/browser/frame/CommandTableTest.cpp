// The enable and check rules of the window's commands: with no tape, with a
// tape and the focus in either pane; and the items of every menu and of the
// toolbar.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>
#include <iterator>

#include "browser/ui/CommandIds.h"
#include "tests/browser/frame/FrameFixture.h"

namespace framefix {
namespace {

// Which pane FocusOn puts the keyboard focus in; None leaves the focus wherever activating the
// window puts it.
enum class Focus { None, List, Data };

// One row per command: the expected enabled state with no tape, and with a tape when the focus is
// in the list or in the data view. Each of the three table tests below compares one column against
// the live actions.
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
    {ID_FILE_EXTRACT,       false, true,  true},   // the first row is a block
    {ID_FILE_MEMBERS,       false, false, false},  // of a file that holds no library
    {ID_FILE_SAVE_COPY,     false, true,  true},   // any tape loaded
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
    // Showing the window and making it active comes first, since a widget in a hidden or inactive
    // window does not take the focus. Pump then delivers the focus events, and UpdateCommandUI
    // refreshes every action's enable and check state so that Enabled and Checked read values for
    // the focus just set. With Focus::None the window is only shown and activated.
    void FocusOn(Focus focus)
    {
        Frame().show();
        QApplication::setActiveWindow(&Frame());
        if (focus == Focus::List)
            List().setFocus(Qt::OtherFocusReason);
        else if (focus == Focus::Data)
            Data().setFocus(Qt::OtherFocusReason);
        Pump();
        Frame().UpdateCommandUI();
    }
    // A command with no action records a failure through EXPECT_NE but still returns false, so the
    // table loops go on to the next row instead of dereferencing null.
    [[nodiscard]] bool Enabled(int id) const
    {
        const QAction* action = Frame().Action(id);
        EXPECT_NE(action, nullptr) << id;
        return action != nullptr && action->isEnabled();
    }
    // Same null handling as Enabled, reading the check state instead.
    [[nodiscard]] bool Checked(int id) const
    {
        const QAction* action = Frame().Action(id);
        EXPECT_NE(action, nullptr) << id;
        return action != nullptr && action->isChecked();
    }
};

TEST_F(CommandTableTest, WithNoTapeOnlyTheAlwaysCommandsAreEnabled)
{
    // Start({}) opens the window with no tape, so every row's noTape column applies.
    ASSERT_TRUE(Start({}));
    FocusOn(Focus::List);
    for (const EnableCase& c : kEnableCases)
        EXPECT_EQ(Enabled(c.id), c.noTape) << "command " << c.id;
}

TEST_F(CommandTableTest, WithATapeAndTheFocusInTheList)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    FocusOn(Focus::List);
    // This guard makes sure the focus really landed in the list; otherwise the loop would compare
    // the focusList column against some other situation.
    ASSERT_TRUE(Frame().FocusInListView());
    for (const EnableCase& c : kEnableCases)
        EXPECT_EQ(Enabled(c.id), c.focusList) << "command " << c.id;
}

TEST_F(CommandTableTest, WithATapeAndTheFocusInTheDataView)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    FocusOn(Focus::Data);
    // As in the list case, the focus must be proven to be in the data view before its column is
    // checked.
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
    // Exactly one of the two area commands is checked, whichever it is.
    EXPECT_NE(Checked(ID_EDIT_HEX_AREA), Checked(ID_EDIT_TEXT_AREA));
}

TEST_F(CommandTableTest, TextOnlyHidesHexAndGreysHexArea)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    FocusOn(Focus::Data);
    // Execute returns true only when the command changed something, which the repeated presses
    // below rely on.
    ASSERT_TRUE(Frame().Execute(ID_VIEW_TEXT_ONLY));
    // Check states change only when UpdateCommandUI runs, so it is called before reading them
    // after Execute.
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
    FocusOn(Focus::List);
    // The focus is in the list, yet the character set command still reaches the data view, as the
    // checks on Data() show.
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
    // Clearing first means the non-empty text afterwards can only come from the copy.
    QApplication::clipboard()->clear();
    // Selecting in the data view while the list has the focus is what enables Copy here, since the
    // table expects it disabled with nothing selected.
    Data().SelectAll();
    Frame().UpdateCommandUI();
    ASSERT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Frame().Execute(ID_EDIT_COPY));
    EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
}

// Every menu of the window with its items in order, 0 for a separator and
// kWhatsThis for the What's This? item, which is no command of the table.
constexpr int kWhatsThis = -1;

// One menu: its title as shown, with the & mnemonic, and its items in order using the 0 and
// kWhatsThis markers.
struct MenuCase {
    const char* title;
    QList<int> items;
};

// clang-format off
const MenuCase kMenus[] = {
    {"&File", {ID_FILE_OPEN, ID_FILE_CLOSE_TAPE, 0,
               ID_FILE_EXTRACT, ID_FILE_MEMBERS, ID_FILE_SAVE_COPY, 0,
               ID_FILE_PAGE_SETUP, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT, 0,
               ID_FILE_MRU_FIRST, 0,
               ID_APP_EXIT}},
    {"&Edit", {ID_EDIT_COPY, 0,
               ID_EDIT_HEX_AREA, ID_EDIT_TEXT_AREA, 0,
               ID_EDIT_FIND, ID_EDIT_FIND_NEXT, ID_EDIT_FIND_PREVIOUS, 0,
               ID_PREVIOUS_FILE, ID_PREVIOUS_BLOCK, ID_NEXT_BLOCK, ID_NEXT_FILE, ID_GOTO}},
    {"&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, 0,
               ID_VIEW_SHOW_HEX, ID_VIEW_ASCII, ID_VIEW_EBCDIC, 0,
               ID_NEXT_PANE, ID_PREV_PANE, 0,
               ID_TAPE_SUMMARY, ID_DISPLAY_FONT, ID_PRINTER_FONT, ID_DISPLAY_FORMAT}},
    {"&Help", {ID_ORDAVIS_HELP, kWhatsThis, ID_DLL_VERSIONS, ID_APP_ABOUT}},
};
// The commands with no menu item: toolbar buttons and keys only.
const int kCommandsWithoutMenu[] = {ID_FILE_PRINT_DIRECT, ID_VIEW_HEX_AND_TEXT, ID_VIEW_TEXT_ONLY};
// clang-format on

TEST_F(CommandTableTest, EveryCommandIsOfferedWithItsToolbarButtons)
{
    ASSERT_TRUE(Start({}));
    QList<QAction*> menus;
    // Only visible menu bar entries count, so kMenus must list the menus in menu bar order and
    // nothing hidden.
    for (QAction* menu : Frame().menuBar()->actions())
        if (menu->isVisible())
            menus << menu;
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(std::size(kMenus)));
    for (qsizetype m = 0; m < menus.size(); ++m) {
        const MenuCase& want = kMenus[m];
        EXPECT_EQ(menus[m]->text(), QString::fromLatin1(want.title));
        QList<int> items;
        for (QAction* item : QMenu::menuInAction(menus[m])->actions())
            items << (item->isSeparator() ? 0 : item->data().isValid() ? item->data().toInt() : kWhatsThis);
        EXPECT_EQ(items, want.items) << want.title;
    }
    // The tables above name every command of the window once.
    QList<int> listed(std::begin(kCommandsWithoutMenu), std::end(kCommandsWithoutMenu));
    for (const MenuCase& menu : kMenus)
        for (const int id : menu.items)
            if (id != 0 && id != kWhatsThis)
                listed << id;
    QList<int> commands;
    for (int i = 0; i < CMainFrame::kCommandCount; ++i)
        if (CMainFrame::kCommands[i].id != 0)
            commands << CMainFrame::kCommands[i].id;
    std::sort(listed.begin(), listed.end());
    std::sort(commands.begin(), commands.end());
    EXPECT_EQ(listed, commands);
    // Commands without a menu item must still have an action, for their toolbar buttons and keys.
    for (const int id : kCommandsWithoutMenu)
        EXPECT_NE(Frame().Action(id), nullptr) << id;

    QList<int> buttons;
    for (QAction* action : Frame().ToolBar()->actions())
        buttons << (action->isSeparator() ? 0 : action->data().toInt());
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
    // Every toolbar button other than a separator must carry an icon.
    for (QAction* action : Frame().ToolBar()->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->data().toInt();
        }
    }
}

TEST_F(CommandTableTest, PromptsAndTooltipsComeFromOneText)
{
    ASSERT_TRUE(Start({}));
    // The status bar prompt and the tooltip of one command are separate texts and may differ, as
    // they do here.
    EXPECT_EQ(Frame().Action(ID_NEXT_BLOCK)->statusTip(), "Forward Space Record");
    EXPECT_EQ(Frame().Action(ID_NEXT_BLOCK)->toolTip(), "Forward Space Block");
    EXPECT_EQ(Frame().Action(ID_FILE_OPEN)->shortcut(), QKeySequence("Ctrl+O"));
    // Copy carries two shortcuts, compared in this order.
    EXPECT_EQ(Frame().Action(ID_EDIT_COPY)->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}));
    // Named in the menu text, but the data view's control takes these keys.
    EXPECT_TRUE(Frame().Action(ID_VIEW_ASCII)->shortcut().isEmpty());
    EXPECT_TRUE(Frame().Action(ID_EDIT_TEXT_AREA)->shortcut().isEmpty());
}

}  // namespace
}  // namespace framefix
