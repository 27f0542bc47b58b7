#pragma once
// The browser's report commands for scripts and machines without a display:
//   Ordavis64 --summary IMAGE        the Tape Summary
//   Ordavis64 --list IMAGE           one line per list row, columns tab-separated
//   Ordavis64 --details ROW IMAGE    the Block Details of 0-based list row ROW
//   Ordavis64 --find [options] TEXT IMAGE   every match of Find Next (HeadlessFind.h)
//   Ordavis64 --extract ...          data files off the tape (ExtractCommand.h)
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

#include "browser/ExtractCommand.h"
#include "browser/HeadlessFind.h"
#include "tape/report/BlockPrintText.h"
#include "tape/doc/OrdavisDoc.h"

inline constexpr int kExitOk = 0;
inline constexpr int kExitCannotOpen = 1;
inline constexpr int kExitBadCommandLine = 2;
inline constexpr int kExitCannotPrint = 4;  // 3 is the window module's

struct CHeadlessCommand {
    enum class EKind { None, Help, Version, Summary, List, Details, Find, Extract, Dump, Print };

    EKind kind = EKind::None;
    std::string image;
    std::int32_t row = 0;      // --details, --dump, --print
    CFindCommand find;         // --find
    CExtractRequest extract;   // --extract
    CDumpFormat dump;          // --dump
    std::string pdf;           // --print; "-" for standard output
    bool replaceExisting = false;  // --print --force
    std::string error;     // why the command line is bad; empty when it is good
};

// True when the arguments (without the program name) ask for a headless
// command rather than the window: any argument that starts with "--".
[[nodiscard]] bool IsHeadlessCommandLine(const std::vector<std::string>& args);

[[nodiscard]] CHeadlessCommand ParseHeadlessCommandLine(const std::vector<std::string>& args);

[[nodiscard]] std::string HeadlessUsageText();

struct CHeadlessStreams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // Show the progress line on err (it is a terminal).
    bool progressLine = false;
    // Prints a block to a PDF file (--print); gives an exit status, with the
    // reason in error when it failed. Unset: --print is not available.
    std::function<int(const CBlockPrintJob& job, const std::string& pdf, std::string& error)> printPdf;
};

// Runs the command the arguments name and gives the exit status. progress,
// when given, replaces the terminal progress (tests use a recorder).
[[nodiscard]] int RunHeadless(const std::vector<std::string>& args, const COrdavisSettings& settings,
                              const CHeadlessStreams& streams, CProgressFactory* progress = nullptr);
