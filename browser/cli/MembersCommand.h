#pragma once
// The members of an unloaded library on the tape (tape/members):
//   Ordavis64 --members [--json] FILE IMAGE         the member list
//   Ordavis64 --extract FILE IMAGE --member NAME -o OUT
//   Ordavis64 --extract FILE IMAGE --all-members DIR
// The extraction forms are options of --extract's row, run from there.

#include <cstdio>
#include <string>

#include "tape/extract/ExtractRequest.h"

class COrdavisDoc;
class CProgressFactory;
class CHeadlessRun;
struct CHeadlessCommand;
struct CParsedCommandLine;

std::string BuildMembersCommand(const CParsedCommandLine& line, CHeadlessCommand& command);
int RunMembersCommand(const CHeadlessCommand& command, CHeadlessRun& run);

[[nodiscard]] std::string MembersUsageText();
// The lines of --extract's usage for members.
[[nodiscard]] std::string MemberExtractUsageText();

// --extract with --member or --all-members: the library in the file request
// names; gives the exit status.
[[nodiscard]] int RunMemberExtract(COrdavisDoc& doc, const CExtractRequest& request, std::FILE* err,
                                   CProgressFactory& progress, std::FILE* json = nullptr);
