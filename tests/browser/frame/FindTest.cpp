// Find in the window: the three commands, the dialog's logic (without
// running it), the search from the list's row and the data view's selection,
// "Not found", progress and Cancel.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include <algorithm>
#include <functional>

#include "browser/dialogs/MyFindDialog.h"
#include "browser/frame/ListFind.h"
#include "browser/ui/CommandIds.h"
#include "browser/ui/ModalDialog.h"
#include "browser/ui/WindowPlacement.h"
#include "tape/find/TapeSearch.h"
#include "tests/browser/frame/FrameFixture.h"
#include "utility/widgets/FLComboBoxEx.h"

namespace framefix {
namespace {

// Copies each character of s into one byte, with no terminator, so the blocks built from it hold
// exactly the ASCII text given.
std::vector<std::uint8_t> Of(const std::string& s) { return {s.begin(), s.end()}; }

// Rows: 0 "ab FOO cd FOO", 1 "FOO", 2 tapemark, 3 "xFOO", 4 tapemark.
tapebuild::Image FooTape()
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    // In row 0 the two FOOs start at offsets 3 and 10, and in row 3 at offset 1. The selections
    // the tests expect, such as (3, 6), (10, 13) and (4, 1), come from these offsets.
    plan.BytesBlock(Of("ab FOO cd FOO")).BytesBlock(Of("FOO")).TapeMark().BytesBlock(Of("xFOO")).TapeMark();
    return tapebuild::Build(plan);
}

class FindTest : public FrameTest {
protected:
    void TearDown() override
    {
        // The hook FindWith installs refers to its fill argument, which lives only for that call.
        // Putting a plain Rejected hook back before the fixture quits means any dialog opened
        // during shutdown is just rejected.
        SetModalHook([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
        FrameTest::TearDown();
    }

    // The list's find state. Its fields (m_strFind, m_nScope, m_nSearchPos, m_bHex, m_bMatchCase)
    // are what the tests read to see what the dialog handed over.
    CListFind& Find() { return List().Find(); }

    // The tapes below hold ASCII bytes; the data view starts in EBCDIC.
    bool StartAscii(const tapebuild::Image& image)
    {
        // The && means ASCII mode is only asked for once the tape has started, and a failure of
        // either step gives false.
        return StartWith(image) && Frame().Execute(ID_VIEW_ASCII);
    }

    // The Find command, its dialog answered by fill (which may change the
    // controls) and then Find Next pressed.
    void FindWith(const std::function<void(CMyFindDialog&)>& fill)
    {
        // Stands in for running the dialog. InitDialog fills the controls as showing would, fill
        // then changes them, and accept() runs the dialog's checks. Returning result() gives
        // Accepted only when those checks passed, so a refused text leaves the search unstarted.
        SetModalHook([&](QDialog& dialog) {
            auto& find = dynamic_cast<CMyFindDialog&>(dialog);
            find.InitDialog();
            fill(find);
            find.accept();
            return find.result();
        });
        // Inside this void helper a failed ASSERT returns only from FindWith, not from the test.
        ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND));
    }

    // The data view's selection ends as GetSel gives them.
    std::pair<int, int> Sel() const
    {
        // The pair keeps GetSel's order, so a selection made backwards shows first > second, as
        // (4, 1) below.
        std::int32_t a = 0;
        std::int32_t c = 0;
        Data().HexEdit()->GetSel(&a, &c);
        return {a, c};
    }

    std::size_t NotFounds() const
    {
        // Counts rather than reading the last message, so a test can show that one command added
        // exactly one "Not found" with no icon.
        return static_cast<std::size_t>(std::count_if(sink.messages.begin(), sink.messages.end(), [](const auto& m) {
            return m.text.starts_with(std::string(CListFind::kNotFound) + ": \"") && m.icon == EMessageIcon::None;
        }));
    }
};

TEST_F(FindTest, CommandsHaveTheirTextsKeysAndPrompts)
{
    ASSERT_TRUE(Start({}));
    struct Expected {
        int id;
        const char* text;
        const char* key;
        const char* prompt;
        const char* tip;
    };
    // Each menu text carries its key after a tab, and shortcut() is checked against the same key.
    for (const Expected& e : {Expected{ID_EDIT_FIND, "&Find...\tCtrl+F", "Ctrl+F", "Find the specified text", "Find"},
                              Expected{ID_EDIT_FIND_NEXT, "Find &Next\tF3", "F3",
                                       "Find the next occurence of the specified text", "Find Next"},
                              Expected{ID_EDIT_FIND_PREVIOUS, "Find &Previous\tShift+F3", "Shift+F3",
                                       "Find the previous occurence of the specified text", "Find Previous"}}) {
        const QAction* action = Frame().Action(e.id);
        ASSERT_NE(action, nullptr) << e.id;
        EXPECT_EQ(action->text(), e.text);
        EXPECT_EQ(action->shortcut(), QKeySequence(e.key));
        EXPECT_EQ(action->statusTip(), e.prompt);
        EXPECT_EQ(action->toolTip(), e.tip);
    }
}

TEST_F(FindTest, FindNextIsEnabledOnceThereIsSomethingToFind)
{
    ASSERT_TRUE(StartAscii(FooTape()));
    // UpdateCommandUI runs before each read of isEnabled, so the states reflect the find state at
    // that moment.
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().Action(ID_EDIT_FIND)->isEnabled());
    EXPECT_FALSE(Frame().Action(ID_EDIT_FIND_NEXT)->isEnabled());
    FindWith([](CMyFindDialog& d) { d.Combo()->SetEditText("FOO"); });
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().Action(ID_EDIT_FIND_NEXT)->isEnabled());
    EXPECT_TRUE(Frame().Action(ID_EDIT_FIND_PREVIOUS)->isEnabled());
}

TEST_F(FindTest, FindNextSelectsEachMatchInTurnThenSaysNotFound)
{
    ASSERT_TRUE(StartAscii(FooTape()));
    // The window is shown and made active so that focus can really move; the check after the third
    // match depends on it.
    Frame().show();
    QApplication::setActiveWindow(&Frame());
    List().setFocus();
    FindWith([](CMyFindDialog& d) {
        d.Combo()->SetEditText("FOO");
        // Match Case and the File scope are clicked on; m_nScope 1 below is what the File radio
        // gives.
        d.Check(CMyFindDialog::kMatchCaseId)->click();
        d.Radio(CMyFindDialog::kFileId)->click();
    });
    EXPECT_EQ(List().CurrentRow(), 0);
    EXPECT_EQ(Sel(), std::make_pair(3, 6));
    EXPECT_EQ(Find().m_nScope, 1);
    // The second FOO of row 0, at 10..13, comes before any later row.
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND_NEXT));
    EXPECT_EQ(Sel(), std::make_pair(10, 13));
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND_NEXT));
    EXPECT_EQ(List().CurrentRow(), 1);
    EXPECT_EQ(Sel(), std::make_pair(0, 3));
    // The data view gets the focus with the match.
    EXPECT_TRUE(QApplication::focusWidget() == &Data() || Data().isAncestorOf(QApplication::focusWidget()));
    // The file ends at the tapemark: nothing more, and nothing moves.
    EXPECT_EQ(NotFounds(), 0u);
    // Row 2 is a tapemark ending the file and File scope stops there. The command reports not
    // found, keeps row 1 and its selection, and leaves m_nSearchPos at -1.
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND_NEXT));
    EXPECT_EQ(NotFounds(), 1u);
    EXPECT_EQ(sink.messages.back().text, "Not found: \"FOO\"");
    EXPECT_EQ(List().CurrentRow(), 1);
    EXPECT_EQ(Sel(), std::make_pair(0, 3));
    EXPECT_EQ(Find().m_nSearchPos, -1);
}

TEST_F(FindTest, FindPreviousSelectsBackwardsExceptAtOffsetZero)
{
    ASSERT_TRUE(StartAscii(FooTape()));
    // No scope is clicked here, and the search still steps back from row 3 over the tapemark of
    // row 2 to row 1.
    FindWith([](CMyFindDialog& d) { d.Combo()->SetEditText("foo"); });  // case-insensitive: the text matcher
    ASSERT_EQ(Sel(), std::make_pair(3, 6));
    List().SelectRow(3);
    Data().HexEdit()->SetSelArea(4, 4, 1, false);  // caret after "xFOO"
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND_PREVIOUS));
    EXPECT_EQ(List().CurrentRow(), 3);
    // A match found backwards is selected from its end to its start: "xFOO" gives 4 back to 1.
    EXPECT_EQ(Sel(), std::make_pair(4, 1));  // bytes 1..3 selected backwards
    EXPECT_EQ(Data().HexEdit()->SelectionText(), QString("FOO"));
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND_PREVIOUS));
    EXPECT_EQ(List().CurrentRow(), 1);
    // The match in row 1 begins at offset 0 and is selected forwards, (0, 3), unlike every other
    // backward match here.
    EXPECT_EQ(Sel(), std::make_pair(0, 3));  // at offset 0: forward
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND_PREVIOUS));
    EXPECT_EQ(List().CurrentRow(), 0);
    // Row 0's later FOO comes first going backwards, (13, 10), then the earlier one, (6, 3).
    EXPECT_EQ(Sel(), std::make_pair(13, 10));
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND_PREVIOUS));
    EXPECT_EQ(Sel(), std::make_pair(6, 3));
    EXPECT_EQ(NotFounds(), 0u);
    // Nothing lies before offset 3 of row 0, so the command gives one "Not found" and stays on row
    // 0.
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND_PREVIOUS));
    EXPECT_EQ(NotFounds(), 1u);
    EXPECT_EQ(List().CurrentRow(), 0);
}

TEST_F(FindTest, EbcdicModeFindsTheEbcdicBytesOfTheText)
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.TextBlock("SAY FOO").TextBlock("say foo");
    ASSERT_TRUE(StartWith(tapebuild::Build(plan)));
    // No ASCII switch here: the view is still in EBCDIC, so the text typed is searched as EBCDIC
    // bytes.
    ASSERT_TRUE(Data().IsEbcdicMode());
    // With Match Case on, only the lower-case block, row 1, matches "foo", at 4..7.
    FindWith([](CMyFindDialog& d) {
        d.Combo()->SetEditText("foo");
        d.Check(CMyFindDialog::kMatchCaseId)->click();
    });
    EXPECT_EQ(List().CurrentRow(), 1);
    EXPECT_EQ(Sel(), std::make_pair(4, 7));
    // Without case, the blocks are read as text: the first block matches.
    List().SelectRow(0);
    // The dialog starts from the stored Match Case setting, so this click turns it off, as
    // m_bMatchCase 0 confirms. From row 0, "SAY FOO" then matches at 4..7.
    FindWith([](CMyFindDialog& d) { d.Check(CMyFindDialog::kMatchCaseId)->click(); });
    EXPECT_EQ(Find().m_bMatchCase, 0);
    EXPECT_EQ(List().CurrentRow(), 0);
    EXPECT_EQ(Sel(), std::make_pair(4, 7));
    // In ASCII mode the same text is not there.
    ASSERT_TRUE(Frame().Execute(ID_VIEW_ASCII));
    // The same bytes read as ASCII no longer spell the text, so Find Next gives exactly one "Not
    // found".
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND_NEXT));
    EXPECT_EQ(NotFounds(), 1u);
}

TEST_F(FindTest, HexSearchOfSelectedBytesProposesTheirDigits)
{
    ASSERT_TRUE(StartAscii(FooTape()));
    List().SelectRow(3);
    // Area 0 is the hex area; GetCaretArea below shows the search keeps it.
    Data().HexEdit()->SetSelArea(1, 3, 0, false);  // "FO" in the hex area
    std::string proposed;
    FindWith([&](CMyFindDialog& d) {
        // The dialog proposes the selected bytes as hex digits, checks Hex, greys Match Case, and
        // the Tape radio is clicked before accepting.
        d.Combo()->GetEditText(proposed);
        EXPECT_TRUE(d.Check(CMyFindDialog::kHexSearchId)->isChecked());
        EXPECT_FALSE(d.Check(CMyFindDialog::kMatchCaseId)->isEnabled());
        d.Radio(CMyFindDialog::kTapeId)->click();
    });
    // 'F' is 0x46 and 'O' is 0x4F, so "FO" gives "0x464F". The find state keeps the digits without
    // the prefix.
    EXPECT_EQ(proposed, "0x464F");
    EXPECT_EQ(Find().m_strFind, "464F");
    EXPECT_EQ(Find().m_bHex, 1);
    EXPECT_EQ(Data().GetCaretArea(), 0);
    // The search starts one byte into the selection: nothing after it.
    EXPECT_EQ(NotFounds(), 1u);
    EXPECT_EQ(List().CurrentRow(), 3);
    EXPECT_EQ(Sel(), std::make_pair(1, 3));
}

TEST_F(FindTest, ProposedHexStopsAt64Digits)
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Block(100, tapebuild::Fill::Pattern);
    ASSERT_TRUE(StartAscii(tapebuild::Build(plan)));
    // 40 bytes would make 80 digits; the proposal is cut to 64 digits (32 bytes) after the "0x".
    Data().HexEdit()->SetSelArea(0, 40, 0, false);
    std::string proposed;
    SetModalHook([&](QDialog& dialog) {
        // m_strText is read without InitDialog, so the proposal is already set by the command
        // before the dialog would run.
        proposed = dynamic_cast<CMyFindDialog&>(dialog).m_strText;
        return static_cast<int>(QDialog::Rejected);
    });
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND));
    ASSERT_EQ(proposed.size(), 2u + 64u);
    // The Pattern fill starts 00 01 02 03, which is why the proposal begins with these digits.
    EXPECT_EQ(proposed.substr(0, 10), "0x00010203");
}

TEST_F(FindTest, CancelledDialogChangesNothing)
{
    ASSERT_TRUE(StartAscii(FooTape()));
    SetModalHook([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND));
    // A rejected dialog hands nothing over: no search text, no message and no MRU entry in the
    // settings.
    EXPECT_TRUE(Find().m_strFind.empty());
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(QSettings("Halvren", "Ordavis64").value("FindMRU/Count", 0).toInt(), 0);
}

TEST_F(FindTest, CancelDuringALongSearchLeavesTheRowAndSelection)
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    // The FOO block sits at row 5 * kPollRows, after the zero-filled blocks, so the search passes
    // more than one progress poll before reaching it.
    plan.Blocks(5 * CTapeSearch::kPollRows, 20, tapebuild::Fill::Zeros).BytesBlock(Of("FOO"));
    ASSERT_TRUE(StartAscii(tapebuild::Build(plan)));
    docfix::RecordingProgressFactory progress;
    // The recording progress reports Cancel at its second poll. A zero delay lets the progress
    // open at once instead of after a wait.
    progress.log.cancelAtPoll = 2;
    Find().SetProgressFactory(&progress);
    Find().SetProgressDelay(std::chrono::milliseconds(0));
    // A selection set beforehand, which the cancelled search must leave as it is.
    Data().HexEdit()->SetSelArea(2, 5, 1, false);
    FindWith([](CMyFindDialog& d) { d.Combo()->SetEditText("FOO"); });
    EXPECT_EQ(progress.log.opened, 1);
    EXPECT_EQ(progress.log.captions.front(), CListFind::kProgressCaption);
    // Exactly two polls, one progress opened and one destroyed: the search stops at the cancel,
    // moves nothing and reports no "Not found".
    EXPECT_EQ(progress.log.polls, 2);
    EXPECT_EQ(progress.log.destroyed, 1);
    EXPECT_EQ(List().CurrentRow(), 0);
    EXPECT_EQ(Sel(), std::make_pair(2, 5));
    EXPECT_EQ(NotFounds(), 0u);
    // Not cancelled, the same search gets there.
    progress.log.cancelAtPoll = 0;
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND_NEXT));
    EXPECT_EQ(List().CurrentRow(), 5 * CTapeSearch::kPollRows);
}

TEST_F(FindTest, SearchGoesOnOnTheNextTape)
{
    ASSERT_TRUE(StartAscii(FooTape()));
    FindWith([](CMyFindDialog& d) { d.Combo()->SetEditText("FOO"); });
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.BytesBlock(Of("....")).BytesBlock(Of("..FOO"));
    // The search text from the first tape stays in the find state after another document is
    // opened. Pump lets the open's events run first.
    ASSERT_TRUE(Frame().OpenDocumentFile(Write(tapebuild::Build(plan), "second.aws")));
    Pump();
    ASSERT_TRUE(Frame().Execute(ID_EDIT_FIND_NEXT));
    // "..FOO" is row 1 of the new tape, with FOO at offsets 2..5.
    EXPECT_EQ(List().CurrentRow(), 1);
    EXPECT_EQ(Sel(), std::make_pair(2, 5));
}

// The dialog on its own, never run.
class FindDialogTest : public FrameTest {
protected:
    std::unique_ptr<CMyFindDialog> Open()
    {
        // No parent and the fixture's sink, so refusals land in sink.messages. InitDialog fills
        // the controls from the stored settings as showing would; the dialog is never run.
        auto dialog = std::make_unique<CMyFindDialog>(nullptr, sink);
        dialog->InitDialog();
        return dialog;
    }

    std::vector<std::string> StoredMru() const
    {
        const QSettings store("Halvren", "Ordavis64");
        std::vector<std::string> list;
        // Reads Count, then keys 0 to Count-1; entry 0 is the most recent, as
        // MostRecentFirstSixteenAtMostNoDuplicates shows.
        for (int k = 0; k < store.value("FindMRU/Count", 0).toInt(); ++k)
            list.push_back(store.value("FindMRU/" + QString::number(k)).toString().toStdString());
        return list;
    }

    // Types text and presses Find Next; gives the message shown, if any.
    std::string Submit(CMyFindDialog& dialog, const std::string& text)
    {
        // Clearing first means the result is only this accept's message; an empty string means
        // accepted with nothing shown.
        sink.messages.clear();
        dialog.Combo()->SetEditText(text);
        dialog.accept();
        return sink.messages.empty() ? std::string() : sink.messages.back().text;
    }
};

TEST_F(FindDialogTest, RefusalsKeepTheDialogOpen)
{
    struct Case {
        const char* text;
        bool hex;
        bool word;
        const char* message;
    };
    // The cases are: an odd number of digits; 66 digits with no prefix; an empty text; two words
    // with Whole Word on; and 65 characters against the 64-character limit.
    for (const Case& c : {Case{"0xC1C", true, false, "Invalid hex string"},
                          Case{"C1C2C3C4C5C6C7C8C9C0C1C2C3C4C5C6C7C8C9C0C1C2C3C4C5C6C7C8C9C0C1C2C3", true, false,
                               "Invalid hex string"},
                          Case{"", false, false, "Please enter a value to search for"},
                          Case{"two words", false, true, "Please enter a whole word"},
                          Case{"12345678901234567890123456789012345678901234567890123456789012345", false, false,
                               "Please enter a string not longer than 64 characters"}}) {
        auto dialog = Open();
        dialog->Combo()->SetEditText(c.text);
        dialog->Check(CMyFindDialog::kHexSearchId)->setChecked(c.hex);
        dialog->Check(CMyFindDialog::kMatchWordId)->setChecked(c.word);
        sink.messages.clear();
        dialog->accept();
        ASSERT_EQ(sink.messages.size(), 1u) << c.text;
        EXPECT_EQ(sink.messages[0].text, c.message);
        EXPECT_EQ(sink.messages[0].icon, EMessageIcon::None);
        // A refusal shows one message with no icon and leaves the dialog not Accepted.
        EXPECT_NE(dialog->result(), QDialog::Accepted);
    }
    auto dialog = Open();
    dialog->Combo()->SetEditText(std::string(129, 'A'));
    dialog->Check(CMyFindDialog::kHexSearchId)->click();
    sink.messages.clear();
    dialog->accept();
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Invalid hex string (too long)");
    // After all six refusals nothing has been stored in the MRU.
    EXPECT_TRUE(StoredMru().empty());
}

TEST_F(FindDialogTest, HexCheckFollowsTheTextAndGreysTheTextOptions)
{
    auto dialog = Open();
    QCheckBox* hex = dialog->Check(CMyFindDialog::kHexSearchId);
    QCheckBox* word = dialog->Check(CMyFindDialog::kMatchWordId);
    QCheckBox* matchCase = dialog->Check(CMyFindDialog::kMatchCaseId);
    // Button(1) stays disabled, and Hex cannot be checked, while the text is empty.
    EXPECT_FALSE(dialog->Button(1)->isEnabled());  // no text
    EXPECT_FALSE(hex->isEnabled());
    // Hex text with an even number of digits checks Hex by itself and greys Whole Word and Match
    // Case; three digits undo both.
    dialog->Combo()->SetEditText("0xc1c2");
    EXPECT_TRUE(hex->isChecked());
    EXPECT_FALSE(word->isEnabled());
    EXPECT_FALSE(matchCase->isEnabled());
    EXPECT_TRUE(dialog->Button(1)->isEnabled());
    dialog->Combo()->SetEditText("0xc1c");  // odd: not hex
    EXPECT_FALSE(hex->isChecked());
    EXPECT_TRUE(matchCase->isEnabled());
    dialog->Combo()->SetEditText("PAYROLL");
    word->click();
    EXPECT_TRUE(word->isChecked());
    // Once the text holds a space, Whole Word is turned off again.
    dialog->Combo()->SetEditText("PAY ROLL");  // not a word: whole word goes off
    EXPECT_FALSE(word->isChecked());
    // Accepted hex text is stored with its prefix.
    dialog->Combo()->SetEditText("0xC1C2");
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_strText, "0xC1C2");
    EXPECT_EQ(dialog->m_bHexSearch, 1);
    // The Hex choice is also written to the settings on accept.
    EXPECT_EQ(QSettings("Halvren", "Ordavis64").value("FindMRU/HexSearch").toInt(), 1);
}

TEST_F(FindDialogTest, MostRecentFirstSixteenAtMostNoDuplicates)
{
    // Each Submit uses a fresh dialog, so every entry passes through the stored list. 17 entries
    // overflow a list of 16 by one.
    for (int k = 1; k <= 17; ++k)
        EXPECT_EQ(Submit(*Open(), "text" + std::to_string(k)), "");
    std::vector<std::string> mru = StoredMru();
    ASSERT_EQ(mru.size(), 16u);
    EXPECT_EQ(mru.front(), "text17");
    EXPECT_EQ(mru.back(), "text2");  // text1, the oldest, is gone

    // A new dialog offers the list and proposes the latest entry.
    auto dialog = Open();
    EXPECT_EQ(dialog->m_strText, "text17");
    EXPECT_EQ(dialog->Combo()->count(), 16);
    std::string shown;
    dialog->Combo()->GetEditText(shown);
    EXPECT_EQ(shown, "text17");
    // Searching again for an older entry moves it to the top.
    EXPECT_EQ(Submit(*dialog, "text5"), "");
    mru = StoredMru();
    ASSERT_EQ(mru.size(), 16u);
    EXPECT_EQ(mru[0], "text5");
    EXPECT_EQ(mru[1], "text17");
    EXPECT_EQ(std::count(mru.begin(), mru.end(), "text5"), 1);
}

TEST_F(FindDialogTest, SettingsAndPlaceAreRemembered)
{
    {
        auto dialog = Open();
        dialog->Combo()->SetEditText("abc");
        dialog->Check(CMyFindDialog::kMatchCaseId)->click();
        dialog->Radio(CMyFindDialog::kBlockId)->click();
        // The dialog is moved so that a placement is stored along with its options.
        dialog->move(123, 77);
        EXPECT_EQ(Submit(*dialog, "abc"), "");
    }
    const QSettings store("Halvren", "Ordavis64");
    EXPECT_EQ(store.value("FindMRU/MatchCase").toInt(), 1);
    // The Block radio is stored as 0.
    EXPECT_EQ(store.value("FindMRU/SearchWhere").toInt(), 0);
    EXPECT_TRUE(store.contains(CWindowPlacement::SettingsKey(CMyFindDialog::kPlacementName)));
    auto dialog = Open();
    EXPECT_TRUE(dialog->Check(CMyFindDialog::kMatchCaseId)->isChecked());
    EXPECT_TRUE(dialog->Radio(CMyFindDialog::kBlockId)->isChecked());
    // Down is checked, although the test never set the direction.
    EXPECT_TRUE(dialog->Radio(CMyFindDialog::kDownId)->isChecked());
}

}  // namespace
}  // namespace framefix
