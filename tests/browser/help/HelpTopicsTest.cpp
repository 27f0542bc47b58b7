// Every topic a window can ask for reaches an existing page (and anchor) of
// the built manual; the fallbacks run window topic, then contents.

#include <gtest/gtest.h>

#include <QUrl>

#include <memory>
#include <set>
#include <string>

#include "browser/frame/MainFrm.h"
#include "browser/help/HelpTopics.h"
#include "browser/help/HelpViewer.h"
#include "browser/help/HelpWindowTables.h"
#include "browser/ui/CommandIds.h"
#include "dynamicwnd/HelpTables.h"
#include "tests/browser/frame/FrameFixture.h"

namespace {

class HelpCollectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterBrowserHelpWindows();
        s_viewer = std::make_unique<CHelpViewer>(HelpCollectionPath());
    }
    static void TearDownTestSuite() { s_viewer.reset(); }

    static std::string Resolve(std::uint32_t windowHelpId, std::uint32_t id)
    {
        return ResolveHelpTopic(windowHelpId, id, [](const std::string& page) { return s_viewer->HasPage(page); });
    }

    static std::unique_ptr<CHelpViewer> s_viewer;
};
std::unique_ptr<CHelpViewer> HelpCollectionTest::s_viewer;

TEST_F(HelpCollectionTest, TheBuiltCollectionOpensBesideTheProgram)
{
    ASSERT_FALSE(HelpCollectionPath().isEmpty());
    ASSERT_TRUE(s_viewer->IsOpen());
    EXPECT_TRUE(s_viewer->HasPage(kHelpContentsPage));
    // Pages and anchors that are not there are told apart from those that are.
    EXPECT_FALSE(s_viewer->HasPage("no-such-page.html"));
    EXPECT_FALSE(s_viewer->HasPage("find.html#no-such-anchor"));
    EXPECT_TRUE(s_viewer->HasPage("find.html#where"));
}

TEST_F(HelpCollectionTest, EveryTopicOfTheTableIsAPageOfTheManual)
{
    std::set<std::uint32_t> seen;
    for (const CHelpTopic& topic : HelpTopics()) {
        EXPECT_TRUE(seen.insert(topic.id).second) << "topic listed twice: " << std::hex << topic.id;
        EXPECT_TRUE(s_viewer->HasPage(topic.page)) << std::hex << topic.id << " -> " << topic.page;
    }
}

TEST_F(HelpCollectionTest, EveryCommandOfTheMainWindowHasAPageOfItsOwn)
{
    for (int i = 0; i < CMainFrame::kCommandCount; ++i) {
        const int id = CMainFrame::kCommands[i].id;
        if (id == 0)
            continue;
        // Commands of the toolbar alone have their topics through the menu
        // that only exists to give them help ids.
        const bool toolbarOnly = CMainFrame::kCommands[i].menu == nullptr;
        const std::uint32_t topic =
            HelpContextId(toolbarOnly ? kToolbarOnlyMenuHelpId : kFrameHelpId, static_cast<std::uint32_t>(id));
        const char* own = HelpTopicPage(RemapHelpId(0, topic));
        ASSERT_NE(own, nullptr) << "command " << id << " has no topic";
        EXPECT_EQ(Resolve(0, topic), own) << "command " << id;
    }
}

TEST_F(HelpCollectionTest, EveryControlOfEveryWindowReachesAnExistingPage)
{
    for (const CHelpWindowTable& window : HelpWindows()) {
        const std::string own = Resolve(window.helpId, HelpContextId(window.topicHelpId));
        EXPECT_TRUE(s_viewer->HasPage(own));
        if (window.helpId != 0) {
            EXPECT_NE(own, kHelpContentsPage) << "dialog " << window.helpId << " has no page";
        }
        std::set<std::uint32_t> controls = {1, 2, 9};
        for (const CHelpString& text : window.strings)
            controls.insert(text.contextId & 0xFFFFu);
        for (const std::uint32_t control : controls) {
            const std::string page = Resolve(window.helpId, HelpContextId(window.topicHelpId, control));
            EXPECT_TRUE(s_viewer->HasPage(page)) << window.helpId << "/" << control << " -> " << page;
            // A control without a page of its own falls back to its window's.
            if (HelpTopicPage(RemapHelpId(window.helpId, HelpContextId(window.topicHelpId, control))) == nullptr) {
                EXPECT_EQ(page, own) << window.helpId << "/" << control;
            }
        }
    }
}

TEST_F(HelpCollectionTest, RemapsAndFallbacks)
{
    struct Case {
        std::uint32_t window;
        std::uint32_t id;
        const char* page;
    };
    const Case cases[] = {
        {0, 0x00868030, "block-details.html"},                    // the list's Details... menu item
        {0, 0x0089803B, "menu-view.html#hexandtext"},             // toolbar-only command, remap 459
        {0, 0x0089803A, "menu-view.html#textonly"},               // remap 460
        {kGoToHelpId, HelpContextId(kGoToHelpId, 9), "goto.html"},  // Help button: the dialog's topic
        {kGoToHelpId, HelpContextId(kGoToHelpId, 1030), "goto.html#file"},
        {kGoToHelpId, HelpContextId(kGoToHelpId, 1), "goto.html"},  // OK has no page: the dialog's
        {kTapeSummaryHelpId, HelpContextId(kTapeSummaryHelpId, 4711), "tape-summary.html"},
        // Display Format: an up-down answers as its edit, EBCDIC as ASCII, the
        // code page buttons as their group, the Help button as the dialog.
        {kDisplayFormatHelpId, HelpContextId(kDisplayFormatHelpId, 1020), "display-format.html#hexarea"},
        {kDisplayFormatHelpId, HelpContextId(kDisplayFormatHelpId, 1046), "display-format.html#codepage"},
        {kDisplayFormatHelpId, HelpContextId(kDisplayFormatHelpId, 1050), "display-format.html#codepage"},
        {kDisplayFormatHelpId, HelpContextId(kDisplayFormatHelpId, 9), "display-format.html"},
        {999, HelpContextId(999, 1), kHelpContentsPage},  // a window the manual does not know
        {0, HelpContextId(kFrameHelpId, 4711), kHelpContentsPage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.window, c.id), c.page) << c.window << " " << std::hex << c.id;

    // A page missing from the collection is passed over like a missing topic.
    const auto without = [](std::string missing) {
        return [missing](const std::string& page) { return page != missing && s_viewer->HasPage(page); };
    };
    EXPECT_EQ(ResolveHelpTopic(kGoToHelpId, HelpContextId(kGoToHelpId, 1030), without("goto.html#file")),
              "goto.html");
    EXPECT_EQ(ResolveHelpTopic(kGoToHelpId, HelpContextId(kGoToHelpId, 1030),
                               [](const std::string& page) { return page == kHelpContentsPage; }),
              kHelpContentsPage);
}

TEST_F(HelpCollectionTest, ThePageShownIsTheOneAskedFor)
{
    s_viewer->ShowPage("tape-summary.html#totals");
    EXPECT_EQ(s_viewer->CurrentUrl(), s_viewer->PageUrl("tape-summary.html#totals"));
    s_viewer->close();
}

class HelpCommandTest : public framefix::FrameTest {};

TEST_F(HelpCommandTest, OrdavisHelpOpensTheContents)
{
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(Frame().Execute(ID_ORDAVIS_HELP));
    CHelpViewer* viewer = ProgramHelpViewer(App().Sink());
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->CurrentUrl(), viewer->PageUrl(kHelpContentsPage));
    viewer->close();
    Quit();
}

}  // namespace
