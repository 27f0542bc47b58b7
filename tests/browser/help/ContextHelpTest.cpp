// What's This? texts on the windows' controls, F1 and the Help buttons
// reaching the help-topic handler, and the main window's context help.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTest>
#include <QWhatsThis>

#include <memory>
#include <utility>
#include <vector>

#include "browser/dialogs/BlockDetailDlg.h"
#include "browser/dialogs/GoToDlg.h"
#include "browser/dialogs/MyFontDialog.h"
#include "browser/dialogs/SaveCopyDlg.h"
#include "browser/dialogs/SettingsDialog.h"
#include "browser/dialogs/TapeSummaryDlg.h"
#include "browser/help/HelpTopics.h"
#include "browser/help/HelpViewer.h"
#include "browser/help/HelpWindowTables.h"
#include "browser/ui/CommandIds.h"
#include "dynamicwnd/DlgCtrlId.h"
#include "dynamicwnd/HelpTables.h"
#include "dynamicwnd/WhatsThis.h"
#include "tests/browser/frame/FrameFixture.h"
#include "tests/tape/doc/Recorders.h"

namespace {

using Request = std::pair<std::uint32_t, std::uint32_t>;

// Every help-topic request is recorded as a pair of window id and topic. TearDown clears the
// handler so nothing calls into this fixture's vector once it is gone.
class ContextHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBrowserHelpWindows();
        SetHelpTopicHandler([this](std::uint32_t window, std::uint32_t topic) { requests.emplace_back(window, topic); });
    }
    void TearDown() override { SetHelpTopicHandler(nullptr); }

    std::vector<Request> requests;
};

TEST_F(ContextHelpTest, DialogControlsCarryTheirBalloonTexts)
{
    CGoToDlg dialog(nullptr);
    ASSERT_TRUE(dialog.InitDialog());
    // After InitDialog the title bar carries the context-help button.
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(dialog.whatsThis(),
              "<b>Go To</b><p>Use the Go To dialog to go directly to the first block of a standard labeled file.</p>");
    EXPECT_TRUE(GetDlgItem(&dialog, CGoToDlg::kComboId)->whatsThis().contains("<b>Standard Labeled File</b>"));
    // The apostrophes in the title may come out HTML-escaped or plain, so either form passes; the
    // actual text is printed on failure.
    EXPECT_TRUE(GetDlgItem(&dialog, IDOK)->whatsThis().contains("<b>&#x27;OK&#x27; Button</b>") ||
                GetDlgItem(&dialog, IDOK)->whatsThis().contains("<b>'OK' Button</b>"))
        << GetDlgItem(&dialog, IDOK)->whatsThis().toStdString();
}

TEST_F(ContextHelpTest, EveryDialogsHelpButtonOpensTheDialogsTopic)
{
    // The dialogs are kept alive for the whole loop. CSaveCopyDlg also needs a sink and a file
    // name.
    std::vector<std::unique_ptr<CHelpButtonDlg>> dialogs;
    dialogs.push_back(std::make_unique<CGoToDlg>(nullptr));
    dialogs.push_back(std::make_unique<CBlockDetailDlg>(nullptr));
    dialogs.push_back(std::make_unique<CTapeSummaryDlg>(nullptr));
    docfix::RecordingSink sink;
    dialogs.push_back(std::make_unique<CSaveCopyDlg>(nullptr, sink, "tape.het"));
    for (const auto& dialog : dialogs) {
        ASSERT_TRUE(dialog->InitDialog());
        // A null result means there is no IDHELP push button; the help id is printed to name the
        // dialog.
        auto* help = qobject_cast<QPushButton*>(GetDlgItem(dialog.get(), IDHELP));
        ASSERT_NE(help, nullptr) << dialog->GetHelpId();
        EXPECT_TRUE(help->isEnabled()) << dialog->GetHelpId();
        // Cleared per dialog, so the size check counts only this click.
        requests.clear();
        help->click();
        const auto id = static_cast<std::uint32_t>(dialog->GetHelpId());
        ASSERT_EQ(requests.size(), 1u);
        // A click asks for the dialog's help id, with the context id of the IDHELP control in that
        // dialog.
        EXPECT_EQ(requests[0], Request(id, HelpContextId(id, IDHELP)));
        // The Help button's topic is the dialog's own page.
        const std::string page = ResolveHelpTopic(id, requests[0].second, [](const std::string&) { return true; });
        EXPECT_EQ(page, HelpTopicPage(HelpContextId(id))) << id;
    }
}

// Through the window system's key handling, as a real key press arrives: a
// spin box takes the key presses it is sent, so F1 and Shift+F1 must be
// shortcuts of the dialog to reach it.
TEST_F(ContextHelpTest, F1AndShiftF1ReachTheDialogFromAnyFocusedControl)
{
    CGoToDlg goTo(nullptr);
    CSettingsDialog format(nullptr);
    docfix::RecordingSink sink;
    CSaveCopyDlg copy(nullptr, sink, "tape.het");
    // Each case pairs a dialog with the control that gets focus; the three dialogs are shown and
    // closed one after another.
    const struct {
        CHelpButtonDlg* dialog;
        int control;
    } cases[] = {{&goTo, CGoToDlg::kComboId},
                 {&format, CSettingsDialog::IDC_RECORD_LENGTH},
                 {&copy, CSaveCopyDlg::kChunkId}};
    for (const auto& c : cases) {
        c.dialog->show();
        // The window is made active and events are processed, so that focus and shortcuts behave
        // as they would for a real key press.
        QApplication::setActiveWindow(c.dialog);
        QWidget* control = GetDlgItem(c.dialog, c.control);
        ASSERT_NE(control, nullptr);
        control->setFocus();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        // Focus may land on an inner widget of the control, so the keys go to whatever holds
        // focus.
        ASSERT_TRUE(focus == control || control->isAncestorOf(focus));
        requests.clear();
        QTest::keyClick(focus, Qt::Key_F1);
        const auto id = static_cast<std::uint32_t>(c.dialog->GetHelpId());
        ASSERT_EQ(requests.size(), 1u) << id;
        // F1 asks with the focused control's context id, not the dialog's own.
        EXPECT_EQ(requests[0], Request(id, HelpContextId(id, static_cast<std::uint32_t>(c.control))));
        QTest::keyClick(focus, Qt::Key_F1, Qt::ShiftModifier);
        // Shift+F1 enters What's This? mode. It is left at once so the next case starts outside
        // it.
        EXPECT_TRUE(QWhatsThis::inWhatsThisMode()) << id;
        QWhatsThis::leaveWhatsThisMode();
        c.dialog->done(0);
    }
}

TEST_F(ContextHelpTest, FontChoosersAnswerWithTheirCommandsHelp)
{
    const struct {
        const char* caption;
        int command;
        const char* prompt;
        const char* page;
    } cases[] = {
        {"Display Font", ID_DISPLAY_FONT, kDisplayFontPrompt, "fonts.html#display"},
        {"Printer Font", ID_PRINTER_FONT, kPrinterFontPrompt, "fonts.html#printer"},
    };
    for (const auto& c : cases) {
        CMyFontDialog dialog(c.caption, QFont("Monospace", 10), nullptr);
        dialog.SetHelpCommand(c.command, c.prompt);
        const QString caption = c.caption;
        // The chooser's text is built from its caption: the caption in bold, then "Choose" and the
        // caption.
        EXPECT_EQ(dialog.whatsThis(), "<b>" + caption + "</b><p>Choose " + caption + "</p>");
        // A control of the chooser's own has no text: the click falls through
        // to the dialog's.
        auto* size = dialog.findChild<QComboBox*>();
        EXPECT_TRUE(size == nullptr || size->whatsThis().isEmpty());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        requests.clear();
        // The key goes to the focused widget, or to the dialog when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &dialog, Qt::Key_F1);
        ASSERT_EQ(requests.size(), 1u) << c.caption;
        // The topic is the frame's context id for the command, not a dialog's. Resolved, it gives
        // the page given for that case.
        EXPECT_EQ(requests[0].second, HelpContextId(kFrameHelpId, static_cast<std::uint32_t>(c.command)));
        EXPECT_EQ(ResolveHelpTopic(requests[0].first, requests[0].second, [](const std::string&) { return true; }),
                  c.page);
        dialog.done(0);
    }
}

// Unlike ContextHelpTest, no handler is set in SetUp; tests set their own. TearDown clears it
// before the frame fixture's own teardown.
class FrameContextHelpTest : public framefix::FrameTest {
protected:
    void TearDown() override
    {
        SetHelpTopicHandler(nullptr);
        FrameTest::TearDown();
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> requests;
};

TEST_F(FrameContextHelpTest, PanesBarsAndCommands)
{
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(Frame().ListView()->whatsThis().contains("<b>Blocks List</b>"));
    EXPECT_TRUE(Frame().DataView()->whatsThis().contains("<b>Block Data</b>"));
    EXPECT_TRUE(Frame().statusBar()->whatsThis().contains("<b>Status Bar</b>"));
    // The caps-lock pane is found by its object name.
    const auto* caps = Frame().statusBar()->findChild<QLabel*>("CAP");
    ASSERT_NE(caps, nullptr);
    EXPECT_TRUE(caps->whatsThis().contains("<b>CAPS</b>"));

    QMenu* help = nullptr;
    for (QAction* item : Frame().menuBar()->actions())
        if (item->text() == "&Help")
            help = item->menu();
    ASSERT_NE(help, nullptr);
    QStringList items;
    for (QAction* item : help->actions())
        items << item->text();
    // Both the order and the texts of the Help menu's four items are fixed here.
    EXPECT_EQ(items, QStringList({"Ordavis &Help...", "What's This?", "DLL Version Information...",
                                  "&About Ordavis..."}));
    auto* whatsThis = Frame().findChild<QAction*>("WhatsThis");
    ASSERT_NE(whatsThis, nullptr);
    EXPECT_EQ(whatsThis->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));

    // F1 in the main window: the contents.
    auto* contents = Frame().findChild<QAction*>("HelpContents");
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->shortcut(), QKeySequence(Qt::Key_F1));
    contents->trigger();
    // No handler is set by this test, so triggering the contents action opens the program's help
    // viewer on the contents page.
    CHelpViewer* viewer = ProgramHelpViewer(App().Sink());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->CurrentUrl(), viewer->PageUrl(kHelpContentsPage));
    // A dialog's request goes through the frame's handler to the dialog's page.
    RequestHelpTopic(kTapeSummaryHelpId, HelpContextId(kTapeSummaryHelpId, IDHELP));
    EXPECT_EQ(viewer->CurrentUrl(), viewer->PageUrl("tape-summary.html"));
    // The viewer is closed before the frame quits.
    viewer->close();
    Quit();
}

TEST_F(FrameContextHelpTest, MenuItemsAndToolbarButtonsExplainTheirCommands)
{
    ASSERT_TRUE(Start({}));
    Frame().show();
    // Installed after Start, so requests are recorded here instead of opening the viewer.
    SetHelpTopicHandler([this](std::uint32_t window, std::uint32_t topic) { requests.emplace_back(window, topic); });

    // F1 on a highlighted menu item: that command's topic, the menu closed.
    QMenu* file = Frame().menuBar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    file->popup(Frame().mapToGlobal(QPoint(10, 10)));
    (void)QTest::qWaitForWindowExposed(file);
    // Down highlights the first item, Open...
    QTest::keyClick(file, Qt::Key_Down);
    ASSERT_EQ(file->activeAction(), Frame().Action(ID_FILE_OPEN));
    // F1 on the highlighted item asks with the frame's help id and Open's context id. It also
    // closes the menu, which the next check confirms.
    QTest::keyClick(file, Qt::Key_F1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], std::make_pair(kFrameHelpId, HelpContextId(kFrameHelpId, ID_FILE_OPEN)));
    EXPECT_FALSE(file->isVisible());
    EXPECT_STREQ(HelpTopicPage(requests[0].second), "menu-file.html#open");

    // What's This? on a toolbar button or a menu item tells of the command,
    // not of the toolbar.
    for (const int id : {ID_FILE_OPEN, ID_FILE_PRINT, ID_EDIT_FIND}) {
        // The toolbar button's text must be the action's own, so What's This? tells about the
        // command and not about the toolbar.
        QWidget* button = Frame().ToolBar()->widgetForAction(Frame().Action(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->whatsThis().isEmpty()) << id;
        EXPECT_FALSE(button->whatsThis().contains("<b>Toolbar</b>")) << button->whatsThis().toStdString();
        EXPECT_EQ(button->whatsThis(), Frame().Action(id)->whatsThis());
    }
    EXPECT_TRUE(Frame().Action(ID_FILE_OPEN)->whatsThis().contains("<b>Open</b>"))
        << Frame().Action(ID_FILE_OPEN)->whatsThis().toStdString();
    Quit();
}

}  // namespace
