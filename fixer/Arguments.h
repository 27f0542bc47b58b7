#pragma once
#include "fixer/FixerRun.h"

// Fills the options and the file arguments of the run. Gives 0 for a good
// command line, else the result of ShowUsage (-1).
[[nodiscard]] int ParseArguments(CFixerRun& run, int argc, const char* const* argv);

// Prints the usage text on standard error and gives -1; the second form
// first prints "ERROR: " and the formatted message between empty lines.
int ShowUsage();
int ShowUsage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "Ordamend64 --version" alone on the command line: prints the product and
// version on standard output.
[[nodiscard]] bool IsVersionRequest(int argc, const char* const* argv);
void ShowVersion();
