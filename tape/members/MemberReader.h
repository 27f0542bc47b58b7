#pragma once
// One member's contents for a viewer: its records, or its text lines, handed
// over as they are read, with a progress display that can cancel. The
// library is read in one pass that stops once the member is over.

#include <functional>
#include <string>
#include <string_view>

#include "tape/extract/Deblocker.h"
#include "tape/members/Library.h"

class COrdavisDoc;
class CProgressJob;

struct CMemberReadResult {
    bool ok = false;  // the member was read whole
    bool cancelled = false;
    std::string error;  // no such member, no library, or why the member is not whole
    CLibrary library;   // what was read of the directory
};

// The records of member name (or of the member the alias name stands for),
// in the library's record format; names decoded from codePage (EBCDIC).
// sink refusing a record stops the reading (error empty, ok false).
[[nodiscard]] CMemberReadResult ReadMemberRecords(COrdavisDoc& doc, const CTapeFile& file, const std::string& name,
                                                  int codePage, CRecordSink& sink, CProgressJob* progress);

// The same as lines of UTF-8 text decoded from codePage, without line ends
// (trailing blanks removed with strip); line returning false stops.
[[nodiscard]] CMemberReadResult ReadMemberLines(COrdavisDoc& doc, const CTapeFile& file, const std::string& name,
                                                int codePage, bool strip,
                                                const std::function<bool(std::string_view)>& line,
                                                CProgressJob* progress);
