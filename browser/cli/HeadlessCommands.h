#pragma once
// The browser's commands for scripts and machines without a display, run
// from the command table (CommandTable.h):
//   Ordavis64 --summary IMAGE        the Tape Summary
//   Ordavis64 --list IMAGE           one line per list row, columns tab-separated
//   Ordavis64 --details ROW IMAGE    the Block Details of 0-based list row ROW
//   Ordavis64 --find [options] TEXT IMAGE   every match of Find Next (HeadlessFind.h)
//   Ordavis64 --extract ...          data files off the tape (ExtractCommand.h)
//   Ordavis64 --convert ...          the image in another format (ConvertCommand.h)
//   Ordavis64 --dump [options] ROW IMAGE     the block of ROW as printed pages show it
//   Ordavis64 --print ROW IMAGE --pdf FILE   the block of ROW printed to a PDF file
//   Ordavis64 --version
//   Ordavis64 --help
// Reports go to the output stream with "\n" line ends; what the window would
// show in a message box goes to the error stream as caption and text.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "browser/cli/ExitStatus.h"
#include "browser/cli/HeadlessFind.h"
#include "tape/convert/TapeConvert.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/extract/ExtractRequest.h"
#include "tape/report/BlockPrintText.h"

class CBlockListing;
class CTerminalLine;
struct CCommandRow;
struct CParsedCommandLine;

struct CHeadlessCommand {
    enum class EKind { None, Help, Version, Summary, List, Details, Find, Extract, Members, Convert, Dump, Print };

    EKind kind = EKind::None;
    const CCommandRow* commandRow = nullptr;  // its row of the command table
    std::string image;
    std::int32_t row = 0;      // --details, --dump, --print
    CFindCommand find;         // --find
    CExtractRequest extract;   // --extract
    CConvertRequest convert;   // --convert
    CDumpFormat dump;          // --dump
    std::string pdf;           // --print; "-" for standard output
    bool replaceExisting = false;  // --print --force
    bool json = false;             // --summary, --list, --details, --find: JSON for programs
    // The command opens the image itself (--convert --salvage: an image
    // whose first headers are damaged does not open as a document).
    bool opensImage = false;
    std::string error;     // why the command line is bad; empty when it is good
};

// True when the arguments (without the program name) ask for a headless
// command rather than the window: any argument that starts with "--".
[[nodiscard]] bool IsHeadlessCommandLine(const std::vector<std::string>& args);

[[nodiscard]] CHeadlessCommand ParseHeadlessCommandLine(const std::vector<std::string>& args);

[[nodiscard]] std::string HeadlessUsageText();

// What a bad command line prints: the problem on one line, and where to
// read more.
[[nodiscard]] std::string BadCommandLineText(const std::string& problem);

struct CHeadlessStreams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // Show the progress line on err (it is a terminal).
    bool progressLine = false;
    // Prints a block to a PDF file (--print); gives an exit status, with the
    // reason in error when it failed. Unset: --print is not available.
    std::function<int(const CBlockPrintJob& job, const std::string& pdf, std::string& error)> printPdf;
};

// What a command runs with: the streams, and the image opened and listed as
// its row asks (EImageUse).
class CHeadlessRun {
public:
    CHeadlessRun(const CHeadlessStreams& s, COrdavisDoc* d, CBlockListing* l, CProgressFactory& p)
        : streams(s), doc(d), listing(l), progress(p)
    {
    }
    const CHeadlessStreams& streams;
    COrdavisDoc* doc;
    // The largest block of the settings, for a command that opens the image itself.
    std::uint32_t maxBlockSize = 0;
    // The progress line on the terminal, cleared before Say writes a line.
    CTerminalLine* statusLine = nullptr;
    CBlockListing* listing;
    CProgressFactory& progress;

    // "Ordavis64: TEXT" on the error stream, shown as the terminal text
    // writer shows it.
    void Say(const std::string& text) const;
};

// Runs the command the arguments name and gives the exit status. progress,
// when given, replaces the terminal progress (tests use a recorder).
[[nodiscard]] int RunHeadless(const std::vector<std::string>& args, const COrdavisSettings& settings,
                              const CHeadlessStreams& streams, CProgressFactory* progress = nullptr);

// The rows of the command table built and run here.
std::string BuildPlainCommand(const CParsedCommandLine& line, CHeadlessCommand& command);
std::string BuildReportCommand(const CParsedCommandLine& line, CHeadlessCommand& command);
std::string BuildRowCommand(const CParsedCommandLine& line, CHeadlessCommand& command);
int RunSummaryCommand(const CHeadlessCommand& command, CHeadlessRun& run);
int RunListCommand(const CHeadlessCommand& command, CHeadlessRun& run);
int RunDetailsCommand(const CHeadlessCommand& command, CHeadlessRun& run);
int RunVersionCommand(const CHeadlessCommand& command, CHeadlessRun& run);
int RunHelpCommand(const CHeadlessCommand& command, CHeadlessRun& run);

// ROW of a command: a row number from 0 up; gives why it is not, or "".
std::string ParseListRow(const std::string& option, const std::string& text, std::int32_t& row);
