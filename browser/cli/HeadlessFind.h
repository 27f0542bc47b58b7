#pragma once
// Ordavis64 --find [--hex] [--ignore-case] [--word] [--ebcdic CP] TEXT IMAGE:
// every match that repeated Find Next finds, scope tape, direction down,
// from the first byte of the first row, one line per match:
//   ROW <tab> OFFSET <tab> File: n <tab> Block: n

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tape/find/BlockMatcher.h"
#include "tape/find/TapeSearch.h"

class CBlockListing;
class COrdavisDoc;
class CHeadlessRun;
struct CHeadlessCommand;
struct CParsedCommandLine;

struct CFindCommand {
    std::string text;  // as typed (UTF-8)
    bool hex = false;
    bool ignoreCase = false;
    bool wholeWord = false;
    int ebcdicCodePage = 0;  // 0: the data read as ASCII
    std::string image;
};

// The --find row of the command table: the command from the parsed line,
// its text checked before the image is read, and the run.
std::string BuildFindCommand(const CParsedCommandLine& line, CHeadlessCommand& command);
int RunFindCommand(const CHeadlessCommand& command, CHeadlessRun& run);
[[nodiscard]] std::string FindUsageText();

// The matcher the command asks for, after the checks the Find dialog makes
// (empty, whole word, lengths, hex forms); gives the reason when the text is
// refused, or names a character that Windows-1252 cannot hold.
[[nodiscard]] std::string PrepareFindMatcher(const CFindCommand& command, CBytePattern& pattern,
                                             std::unique_ptr<CTextMatcher>& text, const CBlockMatcher*& matcher);

// Prints every match, as JSON lines with json; gives kExitOk when something was found, else
// kExitNothingFound, or kExitInterrupted when poll cancelled the walk.
[[nodiscard]] int WriteFindMatches(std::FILE* out, COrdavisDoc& doc, const CBlockListing& listing,
                                   const CBlockMatcher& matcher, const CSearchPoll& poll = {}, bool json = false);
