#pragma once
#include "fixer/FixerRun.h"

// Checks the tape image run.currentName in run.currentDirectory (listed as
// run.currentPath) and repairs it when its chain of chunk headers breaks.
// Gives false only after an opening, reading or writing
// error; true otherwise (not a tape image, intact, broken and repaired,
// broken and left as it was).
[[nodiscard]] bool ProcessTapeFile(CFixerRun& run);

// Cuts the open image back to the end of its last complete block, or makes it
// a lone tapemark when no block is complete. Does nothing for a file open
// without write access. Gives false when the write or the truncation fails,
// after reporting it with "writing".
[[nodiscard]] bool RepairTapeFile(CFixerRun& run);

// Writes the error line for the current file on standard error; `what` is
// "opening", "reading" or "writing". Without /k the run fails (-1).
void ReportFileError(CFixerRun& run, const char* what);

// The listing line of the current file: the prefix, the path as the
// terminal shows it, and a note after it.
void ListFile(const CFixerRun& run, const char* prefix, const char* note = "");

// Empties the chunk index and closes the open file, if any.
void CloseTapeFile(CFixerRun& run);
