#pragma once
// The window part of Ordavis64 (application, main frame, views, dialogs) is a
// module of its own beside the program, loaded only when the window is
// wanted, so the report commands need nothing of Qt beyond QtCore at run
// time. The module is looked for next to the running executable, or where an
// installation puts it relative to the executable (../lib/ordavis64): no
// search path that the environment or the current directory could change
// decides which code runs.

#include <string>

#include "browser/cli/ExitStatus.h"

class CScanAhead;
struct CBlockPrintJob;

// The module's one entry point: the window program over main's arguments.
// ahead, when not null, is the scan of the image named on the command line
// that the program started before loading the module.
using OrdavisWindowMainFn = int (*)(int argc, char** argv, CScanAhead* ahead);

// The module's entry point of --print: prints job to the PDF file pdf;
// gives the exit status, with the reason in error when it failed.
using OrdavisPrintPdfFn = int (*)(int argc, char** argv, const CBlockPrintJob* job, const char* pdf,
                                  std::string* error);

inline constexpr const char* kWindowModuleFileName = "libordaviswindow.so";
inline constexpr const char* kWindowEntryName = "OrdavisWindowMain";
inline constexpr const char* kPrintEntryName = "OrdavisPrintPdf";

// The directory of the running executable, from /proc/self/exe (absolute,
// symbolic links resolved); empty, with the reason in error, when it cannot
// be read.
[[nodiscard]] std::string RunningExecutableDirectory(std::string& error);

struct CWindowModule {
    OrdavisWindowMainFn entry = nullptr;  // null when loading failed
    void* symbol = nullptr;               // the entry point asked for, null when loading failed
    std::string path;                     // the module file tried
    std::string error;                    // why loading failed (the loader's own text)
};

// Where an installed program keeps its module, relative to the directory of
// the executable.
inline constexpr const char* kInstalledModuleDirectory = "../lib/ordavis64";

// Loads the module beside the executable in directory, else from
// kInstalledModuleDirectory under it. On failure the result names the first
// place tried and why it failed there.
[[nodiscard]] CWindowModule LoadProgramWindowModule(const std::string& directory);

// Loads kWindowModuleFileName from directory (an absolute path) and finds
// its entry point entryName (entry is set for the window's own). The module
// stays loaded for the rest of the process.
[[nodiscard]] CWindowModule LoadWindowModule(const std::string& directory,
                                             const char* entryName = kWindowEntryName);
