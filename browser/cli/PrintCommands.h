#pragma once
// The headless commands that show one block as the printed pages do:
//   --dump [--bytes-per-line N] [--group G] [--text-only RECLEN] [--ebcdic CP] ROW IMAGE
//   --print ROW IMAGE --pdf FILE

#include <string>
#include <vector>

#include "browser/cli/HeadlessCommands.h"

class CBlockListing;

// The --dump and --print rows of the command table.
std::string BuildDumpCommand(const CParsedCommandLine& line, CHeadlessCommand& command);
std::string BuildPrintCommand(const CParsedCommandLine& line, CHeadlessCommand& command);
[[nodiscard]] std::string DumpUsageText();
[[nodiscard]] std::string PrintUsageText();

// Runs a --dump or --print on the opened document, listed from the headers
// with the row's block measured.
int RunPrintCommand(const CHeadlessCommand& command, CHeadlessRun& run);

// The bytes of the block at chunk: decoded when that works, else the stored
// bytes (and the document is marked damaged). Empty for a tapemark.
[[nodiscard]] std::vector<std::uint8_t> LoadBlockBytes(COrdavisDoc& doc, std::int32_t chunk);
