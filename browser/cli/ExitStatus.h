#pragma once
// How Ordavis64 ends. Each status means one thing for every command; the
// command table (CommandTable.h) says which a command can end with, and
// --help and the manual page list them from there.

inline constexpr int kExitOk = 0;               // done; --find: something was found
inline constexpr int kExitNothingFound = 1;     // --find: nothing was found, as grep says it
inline constexpr int kExitBadCommandLine = 2;   // a bad command line, or a row with no block
inline constexpr int kExitCannotOpen = 3;       // the image cannot be opened
inline constexpr int kExitOutputFailed = 4;     // an output was not written whole
inline constexpr int kExitNoWindowModule = 5;   // no window or printing module, or no display
inline constexpr int kExitInterrupted = 130;    // cancelled by Ctrl+C, as a shell counts it

// The text of each status for --help.
struct CExitStatusText {
    int status;
    const char* meaning;
};
inline constexpr CExitStatusText kExitStatusTexts[] = {
    {kExitOk, "done (--find: something was found)"},
    {kExitNothingFound, "--find found nothing"},
    {kExitBadCommandLine, "a bad command line, or a row with no block to print"},
    {kExitCannotOpen, "the image cannot be opened"},
    {kExitOutputFailed, "an output was not written: extracting or converting failed, --all or --all-members left out a file, --members found no library, or the PDF file cannot be written (nothing half written is left)"},
    {kExitNoWindowModule, "the window or printing module cannot be loaded, or there is no display for the window"},
    {kExitInterrupted, "cancelled by Ctrl+C (no partial report, nothing half written)"},
};
