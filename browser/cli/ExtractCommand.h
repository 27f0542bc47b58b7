#pragma once
// The --extract command: a data file of the tape to a file, to standard
// output or, with --all, every data file into a folder.
//   Ordavis64 --extract N IMAGE -o OUT
//   Ordavis64 --extract --dataset NAME[#K] IMAGE -o OUT
//   Ordavis64 --extract --all DIR IMAGE
// with --records, --text[=CP], --strip, --recfm FMT --lrecl N [--blksize N],
// --keep-going.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tape/extract/ExtractRequest.h"

class COrdavisDoc;
class CProgressFactory;
class CHeadlessRun;
struct CHeadlessCommand;
struct CParsedCommandLine;

// The --extract row of the command table: the request from the parsed line
// (the choices checked as the Extract File dialog checks them), and the run.
std::string BuildExtractCommand(const CParsedCommandLine& line, CHeadlessCommand& command);
int RunExtractCommand(const CHeadlessCommand& command, CHeadlessRun& run);

// The lines of the usage text that describe --extract.
[[nodiscard]] std::string ExtractUsageText();

// Extracts what request names from the opened doc; reports errors and
// warnings on err and, when json is given, a JSON line per output on it
// once all is done (none after a cancel). Gives the exit status.
[[nodiscard]] int RunExtract(COrdavisDoc& doc, const CExtractRequest& request, std::FILE* err,
                             CProgressFactory& progress, std::FILE* json = nullptr);
