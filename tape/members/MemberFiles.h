#pragma once
// Members of an unloaded library written to files: one member to a file (or
// standard output), or every member into a folder, a file each, named from
// the member name made safe for the file system. Aliases get no file of
// their own: the folder's "aliases.list" names each alias and its member,
// one "ALIAS<tab>MEMBER" line each (no member file can be called that: a
// member name has at most eight characters and no dot). Each file is
// written under a temporary name and put in place only when the member was
// read whole; a file already there is left alone unless replacing is asked
// for.

#include <cstdint>
#include <string>
#include <vector>

#include "tape/extract/Extract.h"
#include "tape/members/Library.h"

class COrdavisDoc;
class CProgressJob;

inline constexpr const char* kAliasListName = "aliases.list";

struct CMemberExtractOptions {
    // Raw: the blocks' data as stored; Records: deblocked in the library's
    // record format; Text: those records as UTF-8 lines.
    EExtractMode mode = EExtractMode::Raw;
    int codePage = 0;  // text, and the member names: an EBCDIC page of kEbcdicCodePages
    bool stripTrailingBlanks = false;
    bool replaceExisting = false;
};

struct CMemberOutcome {
    std::string member;
    std::string path;
    bool written = false;
    bool exists = false;   // skipped: a file was there already
    std::string reason;    // why it was not written
    std::uint64_t bytes = 0;
};

struct CMemberExtractResult {
    bool ok = false;          // every member asked for was written
    bool cancelled = false;
    std::string error;        // what stopped it all: no library, an output failed, ...
    std::vector<std::string> warnings;
    std::vector<CMemberOutcome> members;  // in the order they were met
    CLibrary library;
};

// A file name for the member in a folder: its name with path separators,
// control characters and a leading dot replaced by "_", then suffix.
[[nodiscard]] std::string MemberFileName(const CLibraryMember& member, const std::string& suffix);

// The member called name (or the member an alias of that name stands for)
// to output: a path, or "-" for standard output.
[[nodiscard]] CMemberExtractResult ExtractMember(COrdavisDoc& doc, const CTapeFile& file, const std::string& name,
                                                 const CMemberExtractOptions& options, const std::string& output,
                                                 CProgressJob* progress);

// Every member into folder, made when missing, and the alias list.
[[nodiscard]] CMemberExtractResult ExtractAllMembers(COrdavisDoc& doc, const CTapeFile& file,
                                                     const CMemberExtractOptions& options, const std::string& folder,
                                                     CProgressJob* progress);
