/*
 * Maps help context ids to pages of the manual and decides which page a window's help request
 * shows. kTopics is a fixed table searched from the front by HelpTopicPage; several ids may share
 * one page. ResolveHelpTopic first registers the browser's help-window tables, then tries the
 * requested id after the window's remap, then the base topic of the window that owns the topics,
 * and falls back to the contents page. The caller's pageExists test lets a listed page that the
 * manual lacks be skipped as if it were unlisted.
 */
#include "browser/help/HelpTopics.h"

#include "browser/help/HelpWindowTables.h"
#include "browser/ui/CommandIds.h"
#include "dynamicwnd/HelpTables.h"

namespace {

// Topic id of a main-frame command: the command id combined with kFrameHelpId, under which every
// main-frame command and menu is looked up.
constexpr std::uint32_t Menu(int command)
{
    return HelpContextId(kFrameHelpId, static_cast<std::uint32_t>(command));
}

// clang-format off
constexpr CHelpTopic kTopics[] = {
    {HelpContextId(kFrameHelpId), kHelpContentsPage},
    {HelpContextId(kFrameHelpId, 0xE900), "window.html#blocklist"},
    {HelpContextId(kFrameHelpId, 1001), "window.html#dataview"},
    // The Toolbar and Status Bar commands have the ids of the bars they
    // show, so one topic answers for the bar and for its command.
    {HelpContextId(kFrameHelpId, 0xE800), "window.html#toolbar"},
    {HelpContextId(kFrameHelpId, 0xE801), "window.html#statusbar"},

    {Menu(ID_FILE_OPEN), "menu-file.html#open"},
    {Menu(ID_FILE_CLOSE_TAPE), "menu-file.html#close"},
    {Menu(ID_FILE_EXTRACT), "extract.html"},
    {Menu(ID_FILE_MEMBERS), "menu-file.html#members"},
    {Menu(ID_FILE_SAVE_COPY), "menu-file.html#savecopy"},
    {Menu(ID_FILE_MRU_FIRST), "menu-file.html#recent"},
    {Menu(ID_FILE_PAGE_SETUP), "printing.html#pagesetup"},
    {Menu(ID_FILE_PRINT_PREVIEW), "printing.html#preview"},
    {Menu(ID_FILE_PRINT), "printing.html#print"},
    {Menu(ID_APP_EXIT), "menu-file.html#exit"},
    {Menu(ID_EDIT_COPY), "menu-edit.html#copy"},
    {Menu(ID_EDIT_HEX_AREA), "menu-edit.html#hexarea"},
    {Menu(ID_EDIT_TEXT_AREA), "menu-edit.html#textarea"},
    {Menu(ID_EDIT_FIND), "find.html"},
    {Menu(ID_EDIT_FIND_NEXT), "menu-edit.html#find"},
    {Menu(ID_EDIT_FIND_PREVIOUS), "menu-edit.html#find"},
    {Menu(ID_PREVIOUS_FILE), "menu-edit.html#navigation"},
    {Menu(ID_PREVIOUS_BLOCK), "menu-edit.html#navigation"},
    {Menu(ID_NEXT_BLOCK), "menu-edit.html#navigation"},
    {Menu(ID_NEXT_FILE), "menu-edit.html#navigation"},
    {Menu(ID_GOTO), "goto.html"},
    {Menu(ID_VIEW_SHOW_HEX), "menu-view.html#showhex"},
    {Menu(ID_VIEW_ASCII), "menu-view.html#ascii"},
    {Menu(ID_VIEW_EBCDIC), "menu-view.html#ebcdic"},
    {Menu(ID_NEXT_PANE), "menu-view.html#panes"},
    {Menu(ID_PREV_PANE), "menu-view.html#panes"},
    {Menu(ID_TAPE_SUMMARY), "tape-summary.html"},
    {Menu(ID_DISPLAY_FONT), "fonts.html#display"},
    {Menu(ID_PRINTER_FONT), "fonts.html#printer"},
    {Menu(ID_DISPLAY_FORMAT), "display-format.html"},
    {Menu(ID_ORDAVIS_HELP), "menu-help.html#help"},
    {Menu(ID_DLL_VERSIONS), "about.html#versions"},
    {Menu(ID_APP_ABOUT), "about.html#about"},
    // Print direct has neither a menu item nor a button: it prints as Print does.
    {HelpContextId(kToolbarOnlyMenuHelpId, ID_FILE_PRINT_DIRECT), "printing.html#print"},
    {459, "menu-view.html#hexandtext"},
    {460, "menu-view.html#textonly"},

    {HelpContextId(kAboutHelpId), "about.html#about"},
    {HelpContextId(kProgressHelpId), "progress.html"},
    {HelpContextId(kProgressHelpId, 2), "progress.html#cancel"},
    {HelpContextId(kFindHelpId), "find.html"},
    {HelpContextId(kFindHelpId, 1008), "find.html#findwhat"},
    {HelpContextId(kFindHelpId, 1043), "find.html#how"},
    {HelpContextId(kFindHelpId, 1044), "find.html#where"},
    {HelpContextId(kFindHelpId, 1045), "find.html#direction"},
    {HelpContextId(kDisplayFormatHelpId), "display-format.html"},
    {HelpContextId(kDisplayFormatHelpId, 1034), "display-format.html#hexarea"},
    {HelpContextId(kDisplayFormatHelpId, 1035), "display-format.html#textarea"},
    {HelpContextId(kDisplayFormatHelpId, 1018), "display-format.html#hexarea"},
    {HelpContextId(kDisplayFormatHelpId, 1019), "display-format.html#hexarea"},
    {HelpContextId(kDisplayFormatHelpId, 1025), "display-format.html#textarea"},
    {HelpContextId(kDisplayFormatHelpId, 1023), "display-format.html#textarea"},
    {HelpContextId(kDisplayFormatHelpId, 1049), "display-format.html#codepage"},
    {kDisplayFormatTopic, "display-format.html"},
    {kDisplayFormatCodePageTopic, "display-format.html#codepage"},
    {HelpContextId(kBlockDetailsHelpId), "block-details.html"},
    {HelpContextId(kTapeSummaryHelpId), "tape-summary.html"},
    {HelpContextId(kGoToHelpId), "goto.html"},
    {HelpContextId(kGoToHelpId, 1030), "goto.html#file"},
    // F1 on a control of Extract File: the section of the page that tells of it.
    {HelpContextId(kExtractHelpId), "extract.html"},
    {HelpContextId(kMembersHelpId), "menu-file.html#members"},
    {HelpContextId(kSaveCopyHelpId), "menu-file.html#savecopy"},
    {HelpContextId(kSaveCopyHelpId, 1095), "menu-file.html#salvage"},
    {HelpContextId(kSaveCopyHelpId, 1097), "menu-file.html#salvage"},
    {HelpContextId(kExtractHelpId, 1051), "extract.html#what"},
    {HelpContextId(kExtractHelpId, 1052), "extract.html#what"},
    {HelpContextId(kExtractHelpId, 1053), "extract.html#what"},
    {HelpContextId(kExtractHelpId, 1055), "extract.html#how"},
    {HelpContextId(kExtractHelpId, 1056), "extract.html#how"},
    {HelpContextId(kExtractHelpId, 1057), "extract.html#how"},
    {HelpContextId(kExtractHelpId, 1058), "extract.html#how"},
    {HelpContextId(kExtractHelpId, 1059), "extract.html#how"},
    {HelpContextId(kExtractHelpId, 1062), "extract.html#format"},
    {HelpContextId(kExtractHelpId, 1064), "extract.html#format"},
    {HelpContextId(kExtractHelpId, 1066), "extract.html#format"},
    {HelpContextId(kExtractHelpId, 1068), "extract.html#keepgoing"},
    {HelpContextId(kExtractHelpId, 1070), "extract.html#output"},
    {HelpContextId(kExtractHelpId, 1071), "extract.html#output"},
};
// clang-format on

}  // namespace

// The span covers the whole table, including ids that share a page. The table has static storage,
// so the span stays valid for the program's life.
std::span<const CHelpTopic> HelpTopics()
{
    return kTopics;
}

// A linear search in which the first matching entry wins. An id absent from the table gives null,
// which ResolveHelpTopic treats as having no page.
const char* HelpTopicPage(std::uint32_t id)
{
    for (const CHelpTopic& topic : kTopics)
        if (topic.id == id)
            return topic.page;
    return nullptr;
}

std::string ResolveHelpTopic(std::uint32_t windowHelpId, std::uint32_t id,
                             const std::function<bool(const std::string& page)>& pageExists)
{
    // The window tables are registered before FindHelpWindow looks them up; this runs on every
    // request.
    RegisterBrowserHelpWindows();
    const CHelpWindowTable* window = FindHelpWindow(windowHelpId);
    // A window with no table of its own owns its topics, so its base topic is
    // HelpContextId(windowHelpId).
    const std::uint32_t topicOwner = window != nullptr ? window->topicHelpId : windowHelpId;
    // The candidates are tried in order: the requested id after the window's remap, then the
    // owner's base topic. For example, a dialog control with no entry of its own falls back to the
    // dialog's page.
    for (const std::uint32_t candidate : {RemapHelpId(windowHelpId, id), HelpContextId(topicOwner)}) {
        const char* page = HelpTopicPage(candidate);
        // A listed page that pageExists denies, for a missing file or anchor, is passed over like
        // an unlisted one.
        if (page != nullptr && pageExists(page))
            return page;
    }
    // The contents page is returned without asking pageExists, so it is the last resort in every
    // case.
    return kHelpContentsPage;
}
