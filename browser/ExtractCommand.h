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

inline constexpr int kExitExtractFailed = 3;

// Parses the arguments after --extract into request and image; gives the
// reason when they are bad, else an empty text.
[[nodiscard]] std::string ParseExtractArguments(const std::vector<std::string>& args, CExtractRequest& request,
                                                std::string& image);

// The lines of the usage text that describe --extract.
[[nodiscard]] std::string ExtractUsageText();

// Extracts what request names from the opened doc; reports errors and
// warnings on err. Gives the exit status.
[[nodiscard]] int RunExtract(COrdavisDoc& doc, const CExtractRequest& request, std::FILE* err,
                             CProgressFactory& progress);
