#pragma once
// The browser's command identifiers. Menus, toolbar, accelerators, status-bar
// prompts, the panes' command handlers and the help context ids (HelpTopics)
// all key on these numbers; a number once given is never reused, so that a
// help context id names one command only.

// File
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE_TAPE = 32829;
inline constexpr int ID_FILE_EXTRACT = 32833;
inline constexpr int ID_FILE_MEMBERS = 32834;
inline constexpr int ID_FILE_SAVE_COPY = 32835;
inline constexpr int ID_FILE_MRU_FIRST = 57616;
inline constexpr int ID_FILE_PAGE_SETUP = 57605;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_APP_EXIT = 57665;

// Edit
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_EDIT_HEX_AREA = 32780;
inline constexpr int ID_EDIT_TEXT_AREA = 32781;
inline constexpr int ID_EDIT_FIND = 57636;
inline constexpr int ID_EDIT_FIND_NEXT = 32778;
inline constexpr int ID_EDIT_FIND_PREVIOUS = 32779;
inline constexpr int ID_PREVIOUS_FILE = 32794;
inline constexpr int ID_PREVIOUS_BLOCK = 32792;
inline constexpr int ID_NEXT_BLOCK = 32791;
inline constexpr int ID_NEXT_FILE = 32793;
inline constexpr int ID_GOTO = 32831;

// View
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_VIEW_SHOW_HEX = 32822;
inline constexpr int ID_VIEW_ASCII = 32776;
inline constexpr int ID_VIEW_EBCDIC = 32777;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_TAPE_SUMMARY = 32830;
inline constexpr int ID_DISPLAY_FONT = 32809;
inline constexpr int ID_PRINTER_FONT = 32813;
// Their prompts, which the font chooser also shows as What's This text.
inline constexpr const char* kDisplayFontPrompt = "Choose Display Font\nDisplay Font";
inline constexpr const char* kPrinterFontPrompt = "Choose Printer Font\nPrinter Font";
inline constexpr int ID_DISPLAY_FORMAT = 32803;

// Help
inline constexpr int ID_ORDAVIS_HELP = 32832;
inline constexpr int ID_DLL_VERSIONS = 32798;
inline constexpr int ID_APP_ABOUT = 57664;

// Toolbar only
inline constexpr int ID_VIEW_HEX_AND_TEXT = 32827;
inline constexpr int ID_VIEW_TEXT_ONLY = 32826;

// Block list context menu
inline constexpr int ID_BLOCK_DETAILS = 32816;
