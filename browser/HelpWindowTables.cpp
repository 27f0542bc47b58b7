/*
 * Holds the browser's context-help tables and registers them with the help system once. Each entry
 * is keyed by a context value made from a window's help id and a control id. Each string holds the
 * help text, then "\n" and a short title. Remap pairs send one context value to another, such as a
 * dialog's Help button to the dialog's own topic. RegisterBrowserHelpWindows passes each window's
 * strings and remaps together in one registration.
 */
#include "browser/HelpWindowTables.h"

#include "dynamicwnd/HelpTables.h"

namespace {

// With controlId left at 0, the key stands for the window itself rather than one of its controls.
constexpr std::uint32_t C(std::uint32_t helpId, std::uint32_t controlId = 0)
{
    return HelpContextId(helpId, controlId);
}

// A dialog's Help button opens the dialog's own topic.
constexpr CHelpIdRemap HelpButtonToDialog(std::uint32_t helpId)
{
    // The pair lists the source key first and the target second. Here the source is control 9 of
    // the dialog, and the target is the dialog's own key.
    return {C(helpId, 9), C(helpId)};
}

// The frame's strings are keyed under help id 0, which matches the first field of the frame's
// registration below.
constexpr CHelpString kFrameStrings[] = {
    {C(0, 0xE900),
     "Select an entry from the displayed list to display the data for that block. Double-click an entry to "
     "display details for that block.\nBlocks List"},
    {C(0, 1001), "This pane displays the tape block data in both hexadecimal and text format.\nBlock Data"},
};
// These pairs are raw context values rather than calls to C. A change to how HelpContextId
// combines ids does not update them.
constexpr CHelpIdRemap kFrameRemaps[] = {
    {0x00868030, 0x00870000},  // the list's Details... opens Block Details
    {0x0089803B, 459},         // toolbar "hex and text"
    {0x0089803A, 460},         // toolbar "text only"
};

// Controls 1041 and 1003 share the same text, so either control shows the support topic.
constexpr CHelpString kAboutStrings[] = {
    {C(kAboutHelpId), "The 'About' dialog displays product version and copyright information.\nAbout"},
    {C(kAboutHelpId, 1040), "This is the application's main program icon.\nProgram ICON"},
    {C(kAboutHelpId, 1004), "This is what version of Ordavis you are using.\nVersion"},
    {C(kAboutHelpId, 1002), "This is Ordavis's legal copyright.\nCopyright"},
    {C(kAboutHelpId, 1041), "This is the primary email address where to obtain Ordavis support from.\nOrdavis Support"},
    {C(kAboutHelpId, 1003), "This is the primary email address where to obtain Ordavis support from.\nOrdavis Support"},
};

constexpr CHelpString kProgressStrings[] = {
    {C(kProgressHelpId), "This dialog shows the utility's progress as it runs.\nProgress"},
    {C(kProgressHelpId, 1004),
     "This is how much of the utility has completed thus far expressed as a numeric percentage.\nPercentage"},
    {C(kProgressHelpId, 1003),
     "This is how much of the utility has completed thus far expressed in horizontal bar graph format.\nProgress Bar"},
    {C(kProgressHelpId, 2), "Use the Cancel button to abort a running utility. Any unsaved data will be lost.\nCancel"},
};

constexpr CHelpString kBlockDetailsStrings[] = {
    {C(kBlockDetailsHelpId),
     "The Block Details dialog shows detailed information regarding this tape block.\nBlock Details"},
    {C(kBlockDetailsHelpId, 1026),
     "This edit control displays internal information pertaining to this block such as its size and the internal "
     "control bytes.\nBlock Details"},
};
// Each dialog with a Help button carries this single remap. Without it, the button would have no
// topic of its own.
constexpr CHelpIdRemap kBlockDetailsRemaps[] = {HelpButtonToDialog(kBlockDetailsHelpId)};

constexpr CHelpString kTapeSummaryStrings[] = {
    {C(kTapeSummaryHelpId),
     "The Tape Summary dialog shows a summary of the whole tape: its format, its volume label, and the sizes of "
     "every file.\nTape Summary"},
    {C(kTapeSummaryHelpId, 1026),
     "This edit control displays the Tape Summary report. Select text in it and copy it with Ctrl+C.\nTape "
     "Summary"},
};
constexpr CHelpIdRemap kTapeSummaryRemaps[] = {HelpButtonToDialog(kTapeSummaryHelpId)};

constexpr CHelpString kGoToStrings[] = {
    {C(kGoToHelpId), "Use the Go To dialog to go directly to the first block of a standard labeled file.\nGo To"},
    {C(kGoToHelpId, 1033), "Choose the standard labeled file to go to.\nStandard Labeled File"},
    {C(kGoToHelpId, 1030), "Choose the standard labeled file to go to.\nStandard Labeled File"},
};
constexpr CHelpIdRemap kGoToRemaps[] = {HelpButtonToDialog(kGoToHelpId)};

constexpr CHelpIdRemap kFindRemaps[] = {HelpButtonToDialog(kFindHelpId)};

// Several control ids share one text (1036, 1018 and 1020 all say Bytes per Group). Every control
// of a group therefore answers help with the same topic, and an edit to one text must be repeated
// in the others.
constexpr CHelpString kDisplayFormatStrings[] = {
    {C(kDisplayFormatHelpId),
     "Use the Display Format dialog to customize the layout of the block display pane.\nDisplay Format"},
    {C(kDisplayFormatHelpId, 1034),
     "Use the controls in this area to adjust how the data block's Hex Area should be formatted.\nHex Area Layout"},
    {C(kDisplayFormatHelpId, 1036), "Enter here how many bytes should be formatted in each group.\nBytes per Group"},
    {C(kDisplayFormatHelpId, 1018), "Enter here how many bytes should be formatted in each group.\nBytes per Group"},
    {C(kDisplayFormatHelpId, 1020), "Enter here how many bytes should be formatted in each group.\nBytes per Group"},
    {C(kDisplayFormatHelpId, 1037), "Enter here how many bytes you want displayed on each line.\nBytes per Line"},
    {C(kDisplayFormatHelpId, 1019), "Enter here how many bytes you want displayed on each line.\nBytes per Line"},
    {C(kDisplayFormatHelpId, 1021), "Enter here how many bytes you want displayed on each line.\nBytes per Line"},
    {C(kDisplayFormatHelpId, 1022),
     "Selecting this option causes the number of bytes per line to be dynamically adjusted based on the current "
     "width of the window.\nDynamic Bytes per Line"},
    {C(kDisplayFormatHelpId, 1035),
     "Use the controls in this area to adjust how the data block's Text Area should be formatted.\nText Area "
     "Layout"},
    {C(kDisplayFormatHelpId, 1038),
     "Define here the fixed record length of each text record so that text copied to the clipboard from the text "
     "area can be properly split into multiple lines.\nText Record Length"},
    {C(kDisplayFormatHelpId, 1025),
     "Define here the fixed record length of each text record so that text copied to the clipboard from the text "
     "area can be properly split into multiple lines.\nText Record Length"},
    {C(kDisplayFormatHelpId, 1026),
     "Define here the fixed record length of each text record so that text copied to the clipboard from the text "
     "area can be properly split into multiple lines.\nText Record Length"},
    {C(kDisplayFormatHelpId, 1039),
     "Choose which character encoding the Text Area text should be displayed in.\nText Format"},
    {C(kDisplayFormatHelpId, 1023), "Display text in ASCII format.\nASCII Text"},
    {C(kDisplayFormatHelpId, 1024), "Display text in EBCDIC format.\nEBCDIC Text"},
    {C(kDisplayFormatHelpId, 1049),
     "Use the radio buttons in this area to choose which translation code page to use for displaying EBCDIC "
     "data.\nEBCDIC Code Page"},
    {C(kDisplayFormatHelpId, 1046), "Display text using Code Page 37.\nPage 37"},
    {C(kDisplayFormatHelpId, 1047), "Display text using Code Page 500.\nPage 500"},
    {C(kDisplayFormatHelpId, 1048), "Display text using Code Page 1047.\nPage 1047"},
};

}  // namespace

void RegisterBrowserHelpWindows()
{
    // The function-local static runs the lambda only on the first call, and C++ makes that
    // initialization thread-safe. Later calls register nothing more, so no window is registered
    // twice.
    static const bool registered = [] {
        // The frame passes 0 first to match its string keys, while each dialog passes its help id
        // in both fields. An empty {} stands for a missing string or remap table.
        RegisterHelpWindow({0, kFrameHelpId, kFrameStrings, kFrameRemaps});
        RegisterHelpWindow({kAboutHelpId, kAboutHelpId, kAboutStrings, {}});
        RegisterHelpWindow({kProgressHelpId, kProgressHelpId, kProgressStrings, {}});
        // Find's texts come with its dialog; its topics are here already.
        RegisterHelpWindow({kFindHelpId, kFindHelpId, {}, kFindRemaps});
        RegisterHelpWindow({kDisplayFormatHelpId, kDisplayFormatHelpId, kDisplayFormatStrings, {}});
        RegisterHelpWindow({kBlockDetailsHelpId, kBlockDetailsHelpId, kBlockDetailsStrings, kBlockDetailsRemaps});
        RegisterHelpWindow({kTapeSummaryHelpId, kTapeSummaryHelpId, kTapeSummaryStrings, kTapeSummaryRemaps});
        RegisterHelpWindow({kGoToHelpId, kGoToHelpId, kGoToStrings, kGoToRemaps});
        return true;
    }();
    (void)registered;
}
