// The What's This? balloon as a table: control text, the window's text as
// fallback, "Help Unavailable", status-bar panes, long titles, texts without
// a title.

#include <gtest/gtest.h>

#include <string>

#include "browser/help/HelpWindowTables.h"
#include "dynamicwnd/HelpBalloon.h"
#include "dynamicwnd/HelpTables.h"

namespace {

// These two ids are registered only by this suite: kBare with empty tables, kOddTexts with the
// strings below.
constexpr std::uint32_t kBare = 777;     // a window with no texts at all
constexpr std::uint32_t kOddTexts = 778; // a window with unusual texts
// The 120 characters are more than the title limit, so the matching case expects the title cut to
// 99.
const std::string kLongTitle(120, 'T');
// The text is body, newline, title: the part after the newline becomes the balloon's title.
const std::string kLongTitleText = "Body of a long title.\n" + kLongTitle;
// The entry holding nullptr is filled in after copying, because kLongTitleText is built at run
// time and this array is const.
const CHelpString kOddStrings[] = {
    {HelpContextId(kOddTexts, 1), "A text without any newline."},
    {HelpContextId(kOddTexts, 2), nullptr},  // replaced below: storage for the long title
    {HelpContextId(kOddTexts, 3), "\nNewline first"},
    {HelpContextId(kOddTexts, 4), "  Body with blanks  \n  Title with blanks  "},
};

class HelpBalloonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterBrowserHelpWindows();
        // Static, so the registered table outlives SetUpTestSuite. The const array is copied here
        // because it cannot be changed in place.
        static CHelpString odd[std::size(kOddStrings)];
        std::copy(std::begin(kOddStrings), std::end(kOddStrings), odd);
        // The pointer stays valid because the namespace-scope string lives until the program ends.
        odd[1].text = kLongTitleText.c_str();
        RegisterHelpWindow({kBare, kBare, {}, {}});
        RegisterHelpWindow({kOddTexts, kOddTexts, odd, {}});
    }
    // Both ids are unregistered, so other suites see only the browser's windows.
    static void TearDownTestSuite()
    {
        UnregisterHelpWindow(kBare);
        UnregisterHelpWindow(kOddTexts);
    }
};

TEST_F(HelpBalloonTest, Table)
{
    // The unavailable body names the control id, here 12.
    const std::string unavailable12 =
        "There is no popup balloon help defined for control #12.\n\nPlease choose another control or press F1 for "
        "context Help.";
    struct Case {
        const char* what;
        CHelpRequest request;
        bool unavailable;
        std::string title;
        std::string body;
    };
    // The cases show the rules: an unknown control falls back to the window's text; control 1 is
    // shared by every dialog; a window without texts gives Help Unavailable. A text with no title,
    // or starting with a newline, gets the default title, and blanks are trimmed from both parts.
    const Case cases[] = {
        {"control text", {kGoToHelpId, 1030}, false, "Standard Labeled File", "Choose the standard labeled file to go to."},
        {"dialog fallback", {kGoToHelpId, 4711}, false, "Go To",
         "Use the Go To dialog to go directly to the first block of a standard labeled file."},
        {"text every dialog has", {kGoToHelpId, 1}, false, "'OK' Button",
         "Closes the dialog and keeps the changes made in it."},
        {"help unavailable", {kBare, 12}, true, "Help Unavailable", unavailable12},
        {"no newline", {kOddTexts, 1}, false, "What's This? Help", "A text without any newline."},
        {"title cut to 99", {kOddTexts, 2}, false, std::string(99, 'T'), "Body of a long title."},
        {"newline first: all body", {kOddTexts, 3}, false, "What's This? Help", "Newline first"},
        {"trimmed", {kOddTexts, 4}, false, "Title with blanks", "Body with blanks"},
        {"frame pane", {0, 0xE900}, false, "Blocks List",
         "Select an entry from the displayed list to display the data for that block. Double-click an entry to "
         "display details for that block."},
        {"data view", {0, 1001}, false, "Block Data",
         "This pane displays the tape block data in both hexadecimal and text format."},
        {"status bar CAPS pane", {kGoToHelpId, 0xE701, 0, true}, false, "CAPS",
         "Shows CAP while Caps Lock is on: letters are typed in capitals."},
        {"status bar message pane", {0, 0, 0, true}, false, "Status Bar",
         "The status bar shows what a command does and the state of the keyboard's lock keys."},
        {"dialog title bar", {kGoToHelpId, 0, 0x40002, false, true}, false, "Go To",
         "Use the Go To dialog to go directly to the first block of a standard labeled file."},
        {"title bar without text", {kBare, 0, 0x40002, false, true}, false, "Title Bar",
         "This is the dialog's title bar. Drag it to move the dialog."},
        {"frame part", {kBare, 0, 0x40014}, false, "Close Button", "Closes the window."},
    };
    for (const Case& c : cases) {
        // Every case must be shown, and only the help-unavailable case is marked unavailable.
        const CHelpBalloon balloon = LookupHelpBalloon(c.request);
        EXPECT_TRUE(balloon.shown) << c.what;
        EXPECT_EQ(balloon.unavailable, c.unavailable) << c.what;
        EXPECT_EQ(balloon.title, c.title) << c.what;
        EXPECT_EQ(balloon.body, c.body) << c.what;
    }
}

TEST_F(HelpBalloonTest, ControlIdMinusOneShowsNothing)
{
    // Control id -1 gives a balloon that is not shown, with an empty title and body.
    const CHelpBalloon balloon = LookupHelpBalloon({kGoToHelpId, -1});
    EXPECT_FALSE(balloon.shown);
    EXPECT_TRUE(balloon.title.empty());
    EXPECT_TRUE(balloon.body.empty());
}

TEST_F(HelpBalloonTest, EveryRegisteredTextGivesATitleAndABody)
{
    for (const CHelpWindowTable& window : HelpWindows()) {
        for (const CHelpString& text : window.strings) {
            // Each context id's low 16 bits serve as the control id, and the full id is passed as
            // well. Every registered text must resolve without being unavailable, with a title no
            // longer than kBalloonTitleMax.
            const CHelpBalloon balloon =
                LookupHelpBalloon({window.helpId, static_cast<int>(text.contextId & 0xFFFFu), text.contextId});
            EXPECT_FALSE(balloon.unavailable) << window.helpId << " " << text.text;
            EXPECT_FALSE(balloon.title.empty());
            EXPECT_LE(balloon.title.size(), kBalloonTitleMax);
        }
    }
}

}  // namespace
