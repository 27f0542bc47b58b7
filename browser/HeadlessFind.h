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

inline constexpr int kFindExitFound = 0;
inline constexpr int kFindExitNotFound = 1;
inline constexpr int kFindExitTrouble = 2;

struct CFindCommand {
    std::string text;  // as typed (UTF-8)
    bool hex = false;
    bool ignoreCase = false;
    bool wholeWord = false;
    int ebcdicCodePage = 0;  // 0: the data read as ASCII
    std::string image;
};

// Reads the arguments that follow "--find"; gives the reason when they are
// not a good command line.
[[nodiscard]] std::string ParseFindArguments(const std::vector<std::string>& args, CFindCommand& command);

// The matcher the command asks for, after the checks the Find dialog makes
// (empty, whole word, lengths, hex forms); gives the reason when the text is
// refused, or names a character that Windows-1252 cannot hold.
[[nodiscard]] std::string PrepareFindMatcher(const CFindCommand& command, CBytePattern& pattern,
                                             std::unique_ptr<CTextMatcher>& text, const CBlockMatcher*& matcher);

// Prints every match; gives kFindExitFound or kFindExitNotFound, or
// kFindExitTrouble when poll cancelled the walk.
[[nodiscard]] int WriteFindMatches(std::FILE* out, COrdavisDoc& doc, const CBlockListing& listing,
                                   const CBlockMatcher& matcher, const CSearchPoll& poll = {});
