#pragma once
// The --convert command: the tape image rewritten in another format.
//   Ordavis64 --convert IMAGE -o OUT --to FORMAT [--compress METHOD] [--level N]
//             [--chunk N] [--force]

#include <string>

class CHeadlessRun;
struct CHeadlessCommand;
struct CParsedCommandLine;

// The --convert row of the command table: the request from the parsed line,
// and the run.
std::string BuildConvertCommand(const CParsedCommandLine& line, CHeadlessCommand& command);
int RunConvertCommand(const CHeadlessCommand& command, CHeadlessRun& run);

// The lines of the usage text that describe --convert.
[[nodiscard]] std::string ConvertUsageText();
