#pragma once
// The member list of a library for people (tab-separated lines under a
// heading) and for programs (JSON Lines, schema version 1: a header object,
// then one object per directory entry).

#include <cstdint>
#include <string>

#include "tape/members/Library.h"

class COrdavisDoc;

// "Name\tAlias of\tTTR\tRecords\tBytes\tVV.MM\tCreated\tChanged\tLines\tInitial\tUser\tProblem"
// and a line per entry.
[[nodiscard]] std::string MemberListText(const CLibrary& library);

// {"type":"members",...} and a {"type":"member",...} line per entry.
[[nodiscard]] std::string MemberListJson(const COrdavisDoc& doc, const CTapeFile& file, const CLibrary& library);
