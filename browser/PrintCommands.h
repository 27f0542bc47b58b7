#pragma once
// The headless commands that show one block as the printed pages do:
//   --dump [--bytes-per-line N] [--group G] [--text-only RECLEN] [--ebcdic CP] ROW IMAGE
//   --print ROW IMAGE --pdf FILE

#include <string>
#include <vector>

#include "browser/HeadlessCommands.h"

class CBlockListing;

// Fills command from args when args[0] is --dump or --print and gives true;
// gives false for any other command. A bad command line leaves its reason in
// command.error.
bool ParsePrintCommand(const std::vector<std::string>& args, CHeadlessCommand& command);

// Runs a parsed --dump or --print on the opened, listed document.
[[nodiscard]] int RunPrintCommand(const CHeadlessCommand& command, COrdavisDoc& doc, const CBlockListing& listing,
                                  const CHeadlessStreams& streams);

// The bytes of the block at chunk: decoded when that works, else the stored
// bytes (and the document is marked damaged). Empty for a tapemark.
[[nodiscard]] std::vector<std::uint8_t> LoadBlockBytes(COrdavisDoc& doc, std::int32_t chunk);
