// The command table of the main window and the toolbar layout.

#include "browser/frame/MainFrm.h"
#include "browser/ui/CommandIds.h"

using P = CMainFrame::EPane;
using F = CMainFrame;

// clang-format off
const CMainFrame::CCommand CMainFrame::kCommands[] = {
    {ID_FILE_OPEN, "&File", "&Open...\tCtrl+O", "Open an existing document\nOpen", "Ctrl+O", P::Frame, &F::Always, nullptr},
    {ID_FILE_CLOSE_TAPE, "&File", "&Close\tCtrl+F4", "Close the open document...\nClose", "Ctrl+F4", P::Frame, &F::TapeLoaded, nullptr},
    {0, "&File", nullptr, nullptr, nullptr, P::Frame, nullptr, nullptr},
    {ID_FILE_EXTRACT, "&File", "&Extract File...", "Write the data of the current file to a file\nExtract File", nullptr, P::List, &F::ExtractEnabled, nullptr},
    {ID_FILE_MEMBERS, "&File", "&Members...", "List the members of the library unloaded in the current file\nMembers", nullptr, P::List, &F::MembersEnabled, nullptr},
    {ID_FILE_SAVE_COPY, "&File", "Save Copy &As...", "Write the tape to a new image, in any format, or salvage a damaged one\nSave Copy As", nullptr, P::Frame, &F::TapeLoaded, nullptr},
    {0, "&File", nullptr, nullptr, nullptr, P::Frame, nullptr, nullptr},
    {ID_FILE_PAGE_SETUP, "&File", "Page Setup...", "Page Setup...\nPage Setup", nullptr, P::List, &F::TapeLoaded, nullptr},
    {ID_FILE_PRINT_PREVIEW, "&File", "Print Preview...", "Print Preview...\nPrint Preview", nullptr, P::List, &F::CanPrint, nullptr},
    {ID_FILE_PRINT, "&File", "Print Block...", "Prints all or part of the current block\nPrint Block", nullptr, P::List, &F::CanPrint, nullptr},
    {0, "&File", nullptr, nullptr, nullptr, P::Frame, nullptr, nullptr},
    {ID_FILE_MRU_FIRST, "&File", "Recent File", "Open this document", nullptr, P::Frame, nullptr, nullptr},
    {0, "&File", nullptr, nullptr, nullptr, P::Frame, nullptr, nullptr},
    {ID_APP_EXIT, "&File", "E&xit", "Quit the application; prompts to save documents\nExit", nullptr, P::Frame, &F::Always, nullptr},

    {ID_EDIT_COPY, "&Edit", "&Copy\tCtrl+C", "Copy the selection and put it on the Clipboard\nCopy", "Ctrl+C;Ctrl+Ins", P::Data, &F::CanCopy, nullptr},
    {0, "&Edit", nullptr, nullptr, nullptr, P::Frame, nullptr, nullptr},
    {ID_EDIT_HEX_AREA, "&Edit", "&Hex Area\tShift+Tab", "Move the cursor to the hex area\nHex area", nullptr, P::Frame, &F::HexAreaEnabled, &F::CaretInHex},
    {ID_EDIT_TEXT_AREA, "&Edit", "&Text Area\tTab", "Move the cursor to the text area\nText area", nullptr, P::Data, &F::TextAreaEnabled, &F::CaretInText},
    {0, "&Edit", nullptr, nullptr, nullptr, P::Frame, nullptr, nullptr},
    {ID_EDIT_FIND, "&Edit", "&Find...\tCtrl+F", "Find the specified text\nFind", "Ctrl+F", P::List, &F::TapeLoaded, nullptr},
    {ID_EDIT_FIND_NEXT, "&Edit", "Find &Next\tF3", "Find the next occurence of the specified text\nFind Next", "F3", P::List, &F::FindNextEnabled, nullptr},
    {ID_EDIT_FIND_PREVIOUS, "&Edit", "Find &Previous\tShift+F3", "Find the previous occurence of the specified text\nFind Previous", "Shift+F3", P::List, &F::FindNextEnabled, nullptr},
    {0, "&Edit", nullptr, nullptr, nullptr, P::Frame, nullptr, nullptr},
    {ID_PREVIOUS_FILE, "&Edit", "Previous File\tShift+F7", "Backspace File\nBackspace File", "Shift+F7", P::List, &F::TapeLoaded, nullptr},
    {ID_PREVIOUS_BLOCK, "&Edit", "Previous Block\tF7", "Backspace Record\nBackspace Block", "F7", P::List, &F::TapeLoaded, nullptr},
    {ID_NEXT_BLOCK, "&Edit", "Next Block\tF8", "Forward Space Record\nForward Space Block", "F8", P::List, &F::TapeLoaded, nullptr},
    {ID_NEXT_FILE, "&Edit", "Next File\tShift+F8", "Forward Space File\nForward Space File", "Shift+F8", P::List, &F::TapeLoaded, nullptr},
    {ID_GOTO, "&Edit", "Go To...\tCtrl+G", "Go directly to first block of Standard Labeled file\nGo to", "Ctrl+G", P::List, &F::GoToEnabled, nullptr},

    {ID_VIEW_TOOLBAR, "&View", "&Toolbar", "Show or hide the toolbar\nToggle ToolBar", nullptr, P::Frame, &F::Always, &F::ToolbarShown},
    {ID_VIEW_STATUS_BAR, "&View", "&Status Bar", "Show or hide the status bar\nToggle StatusBar", nullptr, P::Frame, &F::Always, &F::StatusBarShown},
    {0, "&View", nullptr, nullptr, nullptr, P::Frame, nullptr, nullptr},
    {ID_VIEW_SHOW_HEX, "&View", "Show Hex", "Show hex data\nShow hex", nullptr, P::Data, &F::TapeLoaded, &F::HexShown},
    {ID_VIEW_ASCII, "&View", "&ASCII text\tCtrl+A", "ASCII text mode\nASCII text", nullptr, P::Data, &F::TapeLoaded, &F::AsciiMode},
    {ID_VIEW_EBCDIC, "&View", "&EBCDIC text\tCtrl+E", "EBCDIC text mode\nEBCDIC text", nullptr, P::Data, &F::TapeLoaded, &F::EbcdicMode},
    {0, "&View", nullptr, nullptr, nullptr, P::Frame, nullptr, nullptr},
    {ID_NEXT_PANE, "&View", "Next Pane\tF6", "Switch to the next window pane\nNext Pane", "F6", P::Frame, &F::Always, nullptr},
    {ID_PREV_PANE, "&View", "Previous Pane\tShift+F6", "Switch back to the previous window pane\nPrevious Pane", "Shift+F6", P::Frame, &F::Always, nullptr},
    {0, "&View", nullptr, nullptr, nullptr, P::Frame, nullptr, nullptr},
    {ID_TAPE_SUMMARY, "&View", "Tape Summary...", "View Tape Summary report\nTape Summary", nullptr, P::List, &F::TapeLoaded, nullptr},
    {ID_DISPLAY_FONT, "&View", "Display Font...", kDisplayFontPrompt, nullptr, P::Data, &F::Always, nullptr},
    {ID_PRINTER_FONT, "&View", "Printer Font...", kPrinterFontPrompt, nullptr, P::List, &F::Always, nullptr},
    {ID_DISPLAY_FORMAT, "&View", "Display Format...", "Modify Display Format...\nDisplay Format", nullptr, P::Data, &F::Always, nullptr},

    {ID_ORDAVIS_HELP, "&Help", "Ordavis &Help...", "Open Ordavis Help File...\nOrdavis Help...", nullptr, P::Frame, &F::Always, nullptr},
    {ID_DLL_VERSIONS, "&Help", "DLL Version Information...", "Display ZLIB / BZIP2 dll version information...\nDLL Version Info", nullptr, P::Frame, &F::Always, nullptr},
    {ID_APP_ABOUT, "&Help", "&About Ordavis...", "Display program information, version number and copyright\nAbout", nullptr, P::Frame, &F::Always, nullptr},

    {ID_FILE_PRINT_DIRECT, nullptr, "Print direct", "", nullptr, P::List, &F::CanPrint, nullptr},
    {ID_VIEW_HEX_AND_TEXT, nullptr, "Display hex and text", "View data in both hex and text formats\nDisplay hex and text", nullptr, P::Frame, &F::TapeLoaded, &F::HexShown},
    {ID_VIEW_TEXT_ONLY, nullptr, "Display text only", "View data in text format only\nDisplay text only", nullptr, P::Frame, &F::TapeLoaded, &F::HexHidden},
};
// clang-format on
const int CMainFrame::kCommandCount = static_cast<int>(sizeof(kCommands) / sizeof(kCommands[0]));

// Each button is the command of the same id in kCommands, and every non-zero id here has an entry
// there. An entry of id 0 with a null picture is a separator, and picture names the button's
// image. The order here sets the order on the toolbar, which can differ from the menu: Find
// Previous comes before Find Next, and Go To sits between the block steps. Display hex and text
// and Display text only have no menu item, so the toolbar is the only place to click them. Their
// check rules, HexShown and HexHidden, make them show as a pair.
const CMainFrame::CButton CMainFrame::kToolbar[] = {
    {ID_FILE_OPEN, "open"},
    {0, nullptr},
    {ID_EDIT_COPY, "copy"},
    {0, nullptr},
    {ID_FILE_PAGE_SETUP, "page-setup"},
    {ID_FILE_PRINT_PREVIEW, "print-preview"},
    {ID_FILE_PRINT, "print"},
    {0, nullptr},
    {ID_TAPE_SUMMARY, "tape-summary"},
    {0, nullptr},
    {ID_EDIT_FIND, "find"},
    {ID_EDIT_FIND_PREVIOUS, "find-previous"},
    {ID_EDIT_FIND_NEXT, "find-next"},
    {0, nullptr},
    {ID_PREVIOUS_FILE, "previous-file"},
    {ID_PREVIOUS_BLOCK, "previous-block"},
    {ID_GOTO, "goto"},
    {ID_NEXT_BLOCK, "next-block"},
    {ID_NEXT_FILE, "next-file"},
    {0, nullptr},
    {ID_VIEW_HEX_AND_TEXT, "hex-and-text"},
    {ID_VIEW_TEXT_ONLY, "text-only"},
    {0, nullptr},
    {ID_VIEW_ASCII, "ascii"},
    {ID_VIEW_EBCDIC, "ebcdic"},
    {0, nullptr},
    {ID_DISPLAY_FORMAT, "display-format"},
    {0, nullptr},
    {ID_ORDAVIS_HELP, "help"},
};
// The count comes from the array's size, so an entry added or removed above needs no edit here.
// The table now holds 29 entries: 20 buttons and 9 separators. The initializer is a constant
// expression, so the value is set before any dynamic initialization that might read it from
// another translation unit.
const int CMainFrame::kToolbarCount = static_cast<int>(sizeof(kToolbar) / sizeof(kToolbar[0]));
