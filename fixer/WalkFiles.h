#pragma once
#include <string>

#include "fixer/FixerRun.h"

// Processes every file that the pattern matches, and under /s searches the
// matching directories for the pattern's name part, at every depth. Gives
// false when an error without /k has ended the run.
[[nodiscard]] bool WalkFiles(CFixerRun& run, const std::string& pattern);
