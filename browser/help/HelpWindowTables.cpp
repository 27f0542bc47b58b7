/*
 * Builds the help tables of the browser's main frame and its dialogs at compile time and hands
 * them to RegisterHelpWindow in one pass. Each window has an array of CHelpString entries, each
 * pairing a context id with a text. The context id is made by C from the window's help id and a
 * control id. A window may also have an array of CHelpIdRemap pairs that send one context id to
 * another. RegisterBrowserHelpWindows passes each window's ids, strings and remaps as one record.
 * The arrays are constexpr objects with static storage, so they live as long as the program.
 */
#include "browser/help/HelpWindowTables.h"

#include "browser/ui/CommandIds.h"
#include "dynamicwnd/HelpTables.h"

namespace {

// Shorthand for HelpContextId, and constexpr so every table entry is a compile-time constant.
// controlId defaults to 0, the key of a window's own entry: C(kAboutHelpId) is the About dialog as
// a whole, while C(kAboutHelpId, 1004) is its version control.
constexpr std::uint32_t C(std::uint32_t helpId, std::uint32_t controlId = 0)
{
    return HelpContextId(helpId, controlId);
}

// A dialog's Help button opens the dialog's own topic.
constexpr CHelpIdRemap HelpButtonToDialog(std::uint32_t helpId)
{
    // The pair reads from → to. For Go To (150), C(150, 9) is sent to C(150), the key of the
    // dialog's first string entry. Display Format writes this pair by hand instead and leads it to
    // kDisplayFormatTopic.
    return {C(helpId, 9), C(helpId)};
}

// Texts that several controls share (a label, its edit and its spin box).
constexpr const char* kSupportText = "This is the primary email address where to obtain Ordavis support from.\nOrdavis Support";
// Like every text in these tables, each shared text is a description, a newline and a short title.
// kSupportText backs About's 1041 and 1003, and this one backs Go To's 1033 and 1030.
constexpr const char* kLabeledFileText = "Choose the standard labeled file to go to.\nStandard Labeled File";
// kBytesPerGroupText backs Display Format's 1036, 1018 and 1020, and kBytesPerLineText backs 1037,
// 1019 and 1021. Controls 1020 and 1021 are also remapped to 1018 and 1019.
constexpr const char* kBytesPerGroupText = "Enter here how many bytes should be formatted in each group.\nBytes per Group";
constexpr const char* kBytesPerLineText = "Enter here how many bytes you want displayed on each line.\nBytes per Line";
// kRecordLengthText backs 1038, 1025 and 1026, and 1026 is also remapped to 1025.
constexpr const char* kRecordLengthText =
    "Define here the fixed record length of each text record so that text copied to the clipboard from the text "
    "area can be properly split into multiple lines.\nText Record Length";

// The frame's entries are keyed with help id 0, the same 0 given as the first field when the frame
// is registered. Each dialog uses its own dialog id in both places instead.
constexpr CHelpString kFrameStrings[] = {
    {C(0, 0xE900),
     "Select an entry from the displayed list to display the data for that block. Double-click an entry to "
     "display details for that block.\nBlocks List"},
    {C(0, 1001), "This pane displays the tape block data in both hexadecimal and text format.\nBlock Data"},
};
// Each pair maps the left context id to the right one. The raw numbers stand as they are, and only
// the last pair is built with C.
constexpr CHelpIdRemap kFrameRemaps[] = {
    {0x00868030, 0x00870000},  // the list's Details... opens Block Details
    {0x0089803B, 459},         // toolbar "hex and text"
    {0x0089803A, 460},         // toolbar "text only"
    // the list's Extract File... opens the File menu item's topic
    {C(kListContextMenuHelpId, ID_FILE_EXTRACT), C(kFrameHelpId, ID_FILE_EXTRACT)},
};

// About is registered with an empty remap list, so none of its ids is redirected by this file.
constexpr CHelpString kAboutStrings[] = {
    {C(kAboutHelpId), "The 'About' dialog displays product version and copyright information.\nAbout"},
    {C(kAboutHelpId, 1040), "This is the application's main program icon.\nProgram ICON"},
    {C(kAboutHelpId, 1004), "This is what version of Ordavis you are using.\nVersion"},
    {C(kAboutHelpId, 1002), "This is Ordavis's legal copyright.\nCopyright"},
    {C(kAboutHelpId, 1041), kSupportText},
    {C(kAboutHelpId, 1003), kSupportText},
};

// Control 2 carries the Cancel text. Like About, Progress is registered without remap pairs.
constexpr CHelpString kProgressStrings[] = {
    {C(kProgressHelpId), "This dialog shows the utility's progress as it runs.\nProgress"},
    {C(kProgressHelpId, 1004),
     "This is how much of the utility has completed thus far expressed as a numeric percentage.\nPercentage"},
    {C(kProgressHelpId, 1003),
     "This is how much of the utility has completed thus far expressed in horizontal bar graph format.\nProgress Bar"},
    {C(kProgressHelpId, 2), "Use the Cancel button to abort a running utility. Any unsaved data will be lost.\nCancel"},
};

// Block Details, Tape Summary and Go To each have a dialog-level entry plus control entries. Each
// adds only the Help-button pair from HelpButtonToDialog.
constexpr CHelpString kBlockDetailsStrings[] = {
    {C(kBlockDetailsHelpId),
     "The Block Details dialog shows detailed information regarding this tape block.\nBlock Details"},
    {C(kBlockDetailsHelpId, 1026),
     "This edit control displays internal information pertaining to this block such as its size and the internal "
     "control bytes.\nBlock Details"},
};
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
    {C(kGoToHelpId, 1033), kLabeledFileText},
    {C(kGoToHelpId, 1030), kLabeledFileText},
};
constexpr CHelpIdRemap kGoToRemaps[] = {HelpButtonToDialog(kGoToHelpId)};

// These texts are shared by Extract controls in pairs or triples: kDataSetText by 1052 and 1053,
// kRecordFormatText by 1060–1062, kLreclText by 1063–1064, kBlksizeText by 1065–1066, and
// kOutputText by 1069–1070. Editing one text changes every control that uses it.
constexpr const char* kDataSetText =
    "Extract the data set of this name from a standard labeled tape. Where names repeat, #2, #3 and so on tell "
    "the later ones apart.\nLabeled Data Set";
constexpr const char* kRecordFormatText =
    "How the records are packed into the blocks: F fixed, FB fixed blocked, FBS fixed blocked standard, V variable, "
    "VB variable blocked, VBS variable blocked spanned, U each block one record. Prefilled from the HDR2 label "
    "before the file.\nRecord Format";
constexpr const char* kLreclText =
    "The record length: the length of every fixed record, or the longest variable record. Fixed records need "
    "it.\nLRECL";
constexpr const char* kBlksizeText = "The longest block; may be left empty.\nBLKSIZE";
constexpr const char* kOutputText =
    "The file the data is written to. It is written under a temporary name and takes this name only when it is "
    "complete, so a cancel or an error leaves an existing file as it was.\nOutput File";
// Members has a single dialog-level entry and is registered with an empty remap list, so it gets
// no Help-button pair.
constexpr CHelpString kMembersStrings[] = {
    {C(kMembersHelpId),
     "The members of the library unloaded in this file of the tape. View shows the member chosen as text lines in "
     "the EBCDIC code page in force.\nMembers"},
};

// The controls run from 1050 to 1071, plus control 1 for the button that starts the extraction.
// 1050 and 1054 are the areas (What, How) whose texts point to the buttons inside them.
constexpr CHelpString kExtractStrings[] = {
    {C(kExtractHelpId),
     "Use the Extract File dialog to write the data of a file of the tape to a file: as raw bytes, as records or "
     "as text lines.\nExtract File"},
    {C(kExtractHelpId, 1050), "Use the radio buttons in this area to choose what to extract.\nWhat"},
    {C(kExtractHelpId, 1051),
     "Extract the physical file of the current row, as the list numbers files (File: n).\nThis Physical File"},
    {C(kExtractHelpId, 1052), kDataSetText},
    {C(kExtractHelpId, 1053), kDataSetText},
    {C(kExtractHelpId, 1054), "Use the controls in this area to choose how the data is written.\nHow"},
    {C(kExtractHelpId, 1055),
     "Write the bytes of the blocks one after another, decompressed, as they are on the tape.\nRaw"},
    {C(kExtractHelpId, 1056),
     "Write the records one after another, deblocked by the record format, without descriptor words.\nRecords"},
    {C(kExtractHelpId, 1057),
     "Write each record as one line of UTF-8 text, decoded from the code page chosen below.\nText Lines"},
    {C(kExtractHelpId, 1058),
     "The code page the records are written in: 1252 for ASCII, or the EBCDIC page 37, 500, 1047 or 924. "
     "Prefilled from the tape's labels.\nCode Page"},
    {C(kExtractHelpId, 1059), "Remove the blanks at the end of each text line.\nStrip Trailing Blanks"},
    {C(kExtractHelpId, 1060), kRecordFormatText},
    {C(kExtractHelpId, 1061), kRecordFormatText},
    {C(kExtractHelpId, 1062), kRecordFormatText},
    {C(kExtractHelpId, 1063), kLreclText},
    {C(kExtractHelpId, 1064), kLreclText},
    {C(kExtractHelpId, 1065), kBlksizeText},
    {C(kExtractHelpId, 1066), kBlksizeText},
    {C(kExtractHelpId, 1067), "Where the record format shown comes from.\nRecord Format"},
    {C(kExtractHelpId, 1068),
     "Take a block that cannot be decompressed as it is stored, with a warning, instead of stopping.\nKeep "
     "Going"},
    {C(kExtractHelpId, 1069), kOutputText},
    {C(kExtractHelpId, 1070), kOutputText},
    {C(kExtractHelpId, 1071), "Choose the output file in a file dialog.\nBrowse"},
    {C(kExtractHelpId, 1), "Start the extraction. A progress window follows it; Cancel stops it.\nExtract"},
};
constexpr CHelpIdRemap kExtractRemaps[] = {HelpButtonToDialog(kExtractHelpId)};

// These texts back id ranges of the Save Copy As dialog: output 1080–1081, format 1084–1085,
// compression 1086–1087, level 1088–1090 and chunk size 1091–1093.
constexpr const char* kCopyOutputText =
    "Type the name of the new image, or choose it with Browse. A file already there is replaced only when you "
    "say so; the open image itself is never written.\nOutput File";
constexpr const char* kCopyFormatText = "Choose the format of the new image.\nFormat";
constexpr const char* kCopyCompressionText =
    "Choose how the blocks of a HET image are stored: compressed with zlib or bzip2, or as they are. A block that "
    "compressing does not make smaller is stored as it is.\nCompression";
constexpr const char* kCopyLevelText =
    "zlib's level, or bzip2's block size in units of 100k; higher compresses more and takes longer.\nLevel";
constexpr const char* kCopyChunkText =
    "The most bytes one chunk of the new image holds; longer blocks are split into several chunks.\nChunk Size";
// 1095 and 1096 repeat the same literal rather than share a constant, so an edit to one must be
// copied to the other to keep them alike.
constexpr CHelpString kSaveCopyStrings[] = {
    {C(kSaveCopyHelpId),
     "Use the Save Copy As dialog to write the tape to a new image, in any format, or to salvage what a damaged "
     "image still holds. The open image is never changed.\nSave Copy As"},
    {C(kSaveCopyHelpId, 1080), kCopyOutputText},
    {C(kSaveCopyHelpId, 1081), kCopyOutputText},
    {C(kSaveCopyHelpId, 1082), "Choose the new image's name in a file dialog.\nBrowse"},
    {C(kSaveCopyHelpId, 1083), "Use the controls in this area to choose the format of the new image and how its blocks are stored.\nNew Image"},
    {C(kSaveCopyHelpId, 1084), kCopyFormatText},
    {C(kSaveCopyHelpId, 1085), kCopyFormatText},
    {C(kSaveCopyHelpId, 1086), kCopyCompressionText},
    {C(kSaveCopyHelpId, 1087), kCopyCompressionText},
    {C(kSaveCopyHelpId, 1088), kCopyLevelText},
    {C(kSaveCopyHelpId, 1089), kCopyLevelText},
    {C(kSaveCopyHelpId, 1090), kCopyLevelText},
    {C(kSaveCopyHelpId, 1091), kCopyChunkText},
    {C(kSaveCopyHelpId, 1092), kCopyChunkText},
    {C(kSaveCopyHelpId, 1093), kCopyChunkText},
    {C(kSaveCopyHelpId, 1094), "Use the controls in this area when the image is damaged.\nDamaged Image"},
    {C(kSaveCopyHelpId, 1095),
     "Write every block and tapemark that can be proven whole, skip the damaged bytes and list each gap. No block "
     "is ever made up.\nSalvage a Damaged Image"},
    {C(kSaveCopyHelpId, 1096),
     "Write every block and tapemark that can be proven whole, skip the damaged bytes and list each gap. No block "
     "is ever made up.\nSalvage a Damaged Image"},
    {C(kSaveCopyHelpId, 1097),
     "With salvage: a compressed block that does not decompress is written as it was stored (AWSTAPE, HET) "
     "instead of left out.\nKeep Blocks That Cannot Be Decompressed"},
    {C(kSaveCopyHelpId, 1), "Write the new image. A progress window follows it; Cancel stops it and leaves "
                            "nothing at the output.\nSave"},
};
constexpr CHelpIdRemap kSaveCopyRemaps[] = {HelpButtonToDialog(kSaveCopyHelpId)};

// kFindWhatText backs 1042 and 1008. The area entries 1043, 1044 and 1045 describe the check boxes
// and radio buttons inside them.
constexpr const char* kFindWhatText =
    "Type the text or the hex bytes to search for, or choose one of your last searches.\nFind What";
// 1025 here is Hex Search, while in Display Format it is the record length. The two keys are told
// apart only by the help id given to C.
constexpr CHelpString kFindStrings[] = {
    {C(kFindHelpId), "Use the Find dialog to search the tape's block data for text or hex bytes.\nFind"},
    {C(kFindHelpId, 1042), kFindWhatText},
    {C(kFindHelpId, 1008), kFindWhatText},
    {C(kFindHelpId, 1043), "Use the check boxes in this area to choose how the search text must match.\nHow"},
    {C(kFindHelpId, 1013), "A match must not have a letter or digit right before or after it.\nMatch Whole Word"},
    {C(kFindHelpId, 1014), "Upper and lower case letters must match exactly.\nMatch Case"},
    {C(kFindHelpId, 1025),
     "The search text is hex digits, two for each byte, for example C1C2C3 or 0xC1C2C3.\nHex Search"},
    {C(kFindHelpId, 1044), "Use the radio buttons in this area to choose how much of the tape to search.\nWhere"},
    {C(kFindHelpId, 1027), "Search the current block only.\nBlock"},
    {C(kFindHelpId, 1028), "Search the current file, up to its tapemark.\nFile"},
    {C(kFindHelpId, 1029), "Search the whole tape.\nTape"},
    {C(kFindHelpId, 1045), "Use the radio buttons in this area to choose the direction of the search.\nDirection"},
    {C(kFindHelpId, 1011), "Search toward the beginning of the tape.\nUp"},
    {C(kFindHelpId, 1012), "Search toward the end of the tape.\nDown"},
    {C(kFindHelpId, 1), "Start the search for the next match.\nFind Next"},
};
constexpr CHelpIdRemap kFindRemaps[] = {HelpButtonToDialog(kFindHelpId)};

// Unlike the other dialogs' remap lists, this dialog's list sends control 9 to kDisplayFormatTopic
// rather than C(kDisplayFormatHelpId). It also sends the code page buttons 1046, 1047, 1048 and
// 1050 to kDisplayFormatCodePageTopic.
constexpr CHelpString kDisplayFormatStrings[] = {
    {C(kDisplayFormatHelpId),
     "Use the Display Format dialog to customize the layout of the block display pane.\nDisplay Format"},
    {C(kDisplayFormatHelpId, 1034),
     "Use the controls in this area to adjust how the data block's Hex Area should be formatted.\nHex Area Layout"},
    {C(kDisplayFormatHelpId, 1036), kBytesPerGroupText},
    {C(kDisplayFormatHelpId, 1018), kBytesPerGroupText},
    {C(kDisplayFormatHelpId, 1020), kBytesPerGroupText},
    {C(kDisplayFormatHelpId, 1037), kBytesPerLineText},
    {C(kDisplayFormatHelpId, 1019), kBytesPerLineText},
    {C(kDisplayFormatHelpId, 1021), kBytesPerLineText},
    {C(kDisplayFormatHelpId, 1022),
     "Selecting this option causes the number of bytes per line to be dynamically adjusted based on the current "
     "width of the window.\nDynamic Bytes per Line"},
    {C(kDisplayFormatHelpId, 1035),
     "Use the controls in this area to adjust how the data block's Text Area should be formatted.\nText Area "
     "Layout"},
    {C(kDisplayFormatHelpId, 1038),
     kRecordLengthText},
    {C(kDisplayFormatHelpId, 1025),
     kRecordLengthText},
    {C(kDisplayFormatHelpId, 1026),
     kRecordLengthText},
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
    {C(kDisplayFormatHelpId, 1050), "Display text using Code Page 924 (Latin-9, with the euro sign).\nPage 924"},
};

// An up-down control or the EBCDIC button answers as its partner does; the
// code page buttons share the code page topic (119), the Help button the
// dialog's (118).
constexpr CHelpIdRemap kDisplayFormatRemaps[] = {
    {C(kDisplayFormatHelpId, 1020), C(kDisplayFormatHelpId, 1018)},
    {C(kDisplayFormatHelpId, 1021), C(kDisplayFormatHelpId, 1019)},
    {C(kDisplayFormatHelpId, 1026), C(kDisplayFormatHelpId, 1025)},
    {C(kDisplayFormatHelpId, 1024), C(kDisplayFormatHelpId, 1023)},
    {C(kDisplayFormatHelpId, 1046), kDisplayFormatCodePageTopic},
    {C(kDisplayFormatHelpId, 1047), kDisplayFormatCodePageTopic},
    {C(kDisplayFormatHelpId, 1048), kDisplayFormatCodePageTopic},
    {C(kDisplayFormatHelpId, 1050), kDisplayFormatCodePageTopic},
    {C(kDisplayFormatHelpId, 9), kDisplayFormatTopic},
};

}  // namespace

void RegisterBrowserHelpWindows()
{
    // The lambda initializes this function-local static on the first call only, and the language
    // makes concurrent first calls wait for that one initialization. If a RegisterHelpWindow call
    // throws, the static stays uninitialized and the next call runs the whole lambda again,
    // repeating the registrations that had already succeeded.
    static const bool registered = [] {
        // Each record gives two ids, the strings and the remaps. The frame is the only window
        // whose two ids differ, its first being 0 to match its string keys.
        RegisterHelpWindow({0, kFrameHelpId, kFrameStrings, kFrameRemaps});
        // {} passes an empty remap list for windows with no redirections.
        RegisterHelpWindow({kAboutHelpId, kAboutHelpId, kAboutStrings, {}});
        RegisterHelpWindow({kProgressHelpId, kProgressHelpId, kProgressStrings, {}});
        RegisterHelpWindow({kFindHelpId, kFindHelpId, kFindStrings, kFindRemaps});
        RegisterHelpWindow({kDisplayFormatHelpId, kDisplayFormatHelpId, kDisplayFormatStrings, kDisplayFormatRemaps});
        RegisterHelpWindow({kBlockDetailsHelpId, kBlockDetailsHelpId, kBlockDetailsStrings, kBlockDetailsRemaps});
        RegisterHelpWindow({kTapeSummaryHelpId, kTapeSummaryHelpId, kTapeSummaryStrings, kTapeSummaryRemaps});
        RegisterHelpWindow({kGoToHelpId, kGoToHelpId, kGoToStrings, kGoToRemaps});
        RegisterHelpWindow({kExtractHelpId, kExtractHelpId, kExtractStrings, kExtractRemaps});
        RegisterHelpWindow({kMembersHelpId, kMembersHelpId, kMembersStrings, {}});
        RegisterHelpWindow({kSaveCopyHelpId, kSaveCopyHelpId, kSaveCopyStrings, kSaveCopyRemaps});
        // The value only gives the static something to hold. The (void) cast below keeps the
        // compiler from warning that it is unused.
        return true;
    }();
    (void)registered;
}
