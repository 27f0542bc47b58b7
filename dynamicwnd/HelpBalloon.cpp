/*
 * Builds the title and body of a What's This? balloon from a help request. LookupHelpString
 * searches the window's registered table first, then the shared texts. Shared texts marked
 * per-window are matched as the asking window's context id combined with the control id; the
 * others are matched by their id as it stands. LookupHelpBalloon picks the window and context id
 * from the kind of request and falls back to the window's own text. It splits the found text at
 * its last newline into body and title, and puts the unavailable message in place when no body is
 * left.
 */
#include "dynamicwnd/HelpBalloon.h"

#include "dynamicwnd/HelpTables.h"
#include "utility/StringPrintf.h"

namespace {

// The context id a status-bar request uses when it names control 0, the bar itself.
constexpr std::uint32_t kStatusBarId = 0xE801;

// Texts of the controls and bars every window may have, by control id under
// the window's help id, and of the window frame's parts (hit-test code +
// 0x40000) without one.
struct CBaseText {
    // A control id combined with the asking window's help id when perWindow is set; otherwise
    // compared with the context id as it stands.
    std::uint32_t id;
    // True: HelpContextId joins the id to whichever window asks, so one entry answers in every
    // window.
    bool perWindow;
    const char* text;
};

// clang-format off
constexpr CBaseText kBaseTexts[] = {
    {1, true, "Closes the dialog and keeps the changes made in it.\n'OK' Button"},
    {2, true, "Closes the dialog without keeping the changes made in it.\n'Cancel' Button"},
    {9, true, "Opens the help page of this dialog.\n'Help' Button"},
    {0x3021, true, "Applies the changes made so far without closing the dialog.\n'Apply' Button"},
    {0x3024, true, "Goes on to the next step.\n'Next' Button"},
    {0x3023, true, "Goes back to the previous step.\n'Back' Button"},
    {0x3025, true, "Finishes and closes the dialog.\n'Finish' Button"},
    {0x3020, true, "Click a tab to show its page.\n'Tab' Control"},
    {0xE800, true, "The toolbar: a button for each of the most used commands. Rest the mouse on a button to see its name.\nToolbar"},
    {0xE801, true, "The status bar shows what a command does and the state of the keyboard's lock keys.\nStatus Bar"},
    {0xE802, true, "Buttons to move through the pages of the print preview, zoom, and print.\nPreview Bar"},
    {0xE81B, true, "Drag the toolbar here to dock it at this edge of the window.\nDocking Toolbar Area"},
    {0xE900, true, "One pane of the window.\nWindow Pane"},
    {0xEA20, true, "Drag the size box to change the size of the window.\nSize Box"},
    {0xE700, true, "Shows EXT while the extended keys are on.\nEXT"},
    {0xE701, true, "Shows CAP while Caps Lock is on: letters are typed in capitals.\nCAPS"},
    {0xE702, true, "Shows NUM while Num Lock is on: the numeric keypad types digits.\nNUM"},
    {0xE703, true, "Shows SCRL while Scroll Lock is on.\nSCRL"},
    {0xE704, true, "Shows OVR while typing overwrites, INS while it inserts.\nINS or OVR"},
    {0xE705, true, "Shows REC while keystrokes are recorded.\nREC"},
    {0xE706, true, "Shows KANA while the Kana lock is on.\nKANA"},
    {0x40002, false, "The title bar names the window. Drag it to move the window.\nTitle Bar"},
    {0x40004, false, "Drag the size box to change the size of the window.\nSize Box"},
    {0x40006, false, "Scrolls the contents left and right.\nHorizontal Scroll Bar"},
    {0x40007, false, "Scrolls the contents up and down.\nVertical Scroll Bar"},
    {0x40008, false, "Shrinks the window to an icon.\nMinimize Button"},
    {0x40009, false, "Makes the window fill the screen.\nMaximize Button"},
    {0x40014, false, "Closes the window.\nClose Button"},
    {0x40015, false, "Click this, then a control, to see what the control does.\nContext Help Button"},
    {0x4000A, false, "Drag the left edge to change the window's width.\nLeft"},
    {0x4000B, false, "Drag the right edge to change the window's width.\nRight"},
    {0x4000C, false, "Drag the top edge to change the window's height.\nTop"},
    {0x4000D, false, "Drag the top left corner to change the window's size.\nTop Left"},
    {0x4000E, false, "Drag the top right corner to change the window's size.\nTop Right"},
    {0x4000F, false, "Drag the bottom edge to change the window's height.\nBottom"},
    {0x40010, false, "Drag the bottom left corner to change the window's size.\nBottom Left"},
    {0x40011, false, "Drag the bottom right corner to change the window's size.\nBottom Right"},
    {0x40012, false, "The window's border.\nBorder"},
    {30002, true, "Opens the help page of this window.\nHelp Button"},
    {30000, true, "Closes the window.\nClose Button"},
    {30001, true, "Click this, then a control, to see what the control does.\nContext Help Button"},
};
// clang-format on

constexpr const char* kTitleBarText = "This is the dialog's title bar. Drag it to move the dialog.\nTitle Bar";
// The %d is filled with the request's control id by StringPrintf.
constexpr const char* kUnavailableBody =
    "There is no popup balloon help defined for control #%d.\n\nPlease choose another control or press F1 for "
    "context Help.";

// Strips spaces, tabs, carriage returns and line feeds from both ends; an empty or all-blank text
// gives an empty string. For example, "  a b\n" gives "a b".
std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // find_last_not_of cannot return npos here, because a non-blank character was already found at
    // first.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

// The window's table is searched before the shared texts, so a window that registers the same
// context id as a shared text, such as its OK button, overrides it. The first match wins.
std::string LookupHelpString(std::uint32_t windowHelpId, std::uint32_t contextId)
{
    if (const CHelpWindowTable* table = FindHelpWindow(windowHelpId))
        for (const CHelpString& entry : table->strings)
            if (entry.contextId == contextId)
                return entry.text;
    for (const CBaseText& base : kBaseTexts) {
        // For example, help id 0x66 and the OK button id 1 give (0x66 << 16) | 1 = 0x660001.
        const std::uint32_t id = base.perWindow ? HelpContextId(windowHelpId, base.id) : base.id;
        if (id == contextId)
            return base.text;
    }
    return std::string();
}

CHelpBalloon LookupHelpBalloon(const CHelpRequest& request)
{
    CHelpBalloon balloon;
    // Control -1 gives shown false with an empty title and body.
    if (request.controlId == -1)
        return balloon;
    balloon.shown = true;

    std::uint32_t window = request.windowHelpId;
    std::uint32_t contextId = request.contextId;
    if (request.statusBar) {
        // Panes are the main frame's, keyed by their plain ids.
        window = 0;
        // The status-bar entry is per-window, and with window 0 HelpContextId(0, 0xE801) is
        // 0xE801, so the plain pane ids match.
        contextId = request.controlId != 0 ? static_cast<std::uint32_t>(request.controlId) : kStatusBarId;
    } else if (request.titleBar) {
        // The title bar is looked up as the window itself; any context id in the request is
        // ignored.
        contextId = HelpContextId(window);
    } else if (contextId == 0) {
        // A nonzero context id in the request is used as given; only 0 is built from the control
        // id.
        contextId = HelpContextId(window, static_cast<std::uint32_t>(request.controlId));
    }

    // The keyboard indicators' texts are among those every window has, so
    // a pane answers from the first lookup; only other controls fall back to
    // their window's text.
    std::string text = LookupHelpString(window, contextId);
    // The mask keeps the help-id half, which is the window's own context id; for example,
    // 0x00660005 becomes 0x00660000.
    if (text.empty() && !request.statusBar)
        text = LookupHelpString(window, contextId & 0xFFFF0000u);
    // For a title-bar request the masked lookup repeats the first one, since its context id has no
    // control half; only this fixed text can still answer.
    if (text.empty() && request.titleBar)
        text = kTitleBarText;

    // The last newline separates the title, so "a\nb\nTitle" gives the body "a\nb" and the title
    // "Title". A newline at position 0 is not a separator: "\nTitle" becomes the body "Title" with
    // no title.
    const std::size_t newline = text.rfind('\n');
    if (newline != std::string::npos && newline > 0) {
        balloon.title = Trimmed(text.substr(newline + 1));
        balloon.body = Trimmed(text.substr(0, newline));
    } else {
        balloon.body = Trimmed(text);
    }
    // A title found without a body is kept above the unavailable message; only a missing title
    // becomes "Help Unavailable".
    if (balloon.body.empty()) {
        balloon.unavailable = true;
        if (balloon.title.empty())
            balloon.title = kHelpUnavailableTitle;
        balloon.body = StringPrintf(kUnavailableBody, request.controlId);
    } else if (balloon.title.empty()) {
        // A body found without a title gets the generic What's This? title.
        balloon.title = kWhatsThisTitle;
    }
    // The title is cut to kBalloonTitleMax characters and trimmed again, so a cut that ends in
    // blanks leaves none. Shorter titles pass whole.
    balloon.title = Trimmed(balloon.title.substr(0, kBalloonTitleMax));
    return balloon;
}
