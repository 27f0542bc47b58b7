#pragma once
// The members of a library unloaded onto the tape (a data file whose first
// record is COPYR1, UnloadLayout.h): listed from its directory and measured,
// or read, in one pass over the data set through the extraction path, so
// that every tape format and compression serves.
//
// Each member's data runs from the block its TTR names to the block with no
// data that ends it. An alias shares its member's TTR; the member is the
// entry with that TTR not marked alias (an alias with no such entry keeps
// the data itself). A member whose data cannot be read whole is named with
// the reason; the others are unaffected.
//
// Libraries unloaded from a PDSE are listed from their directory only: their
// data is not laid out as tracks of a disk, and is not read here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tape/extract/RecordFormat.h"
#include "tape/extract/TapeFiles.h"
#include "tape/members/PdsDirectory.h"
#include "tape/members/UnloadLayout.h"

class COrdavisDoc;
class CProgressJob;

struct CLibraryMember {
    std::string name;  // UTF-8, trailing blanks removed
    std::array<std::uint8_t, pds::kNameLength> storedName{};
    std::uint32_t ttr = 0;
    bool alias = false;
    std::string aliasOf;  // an alias: its member's name; empty when no member has its TTR
    int userTtrs = 0;     // TTRs in the user data: a load module's note lists and the like
    std::optional<pds::CIspfStats> stats;

    // From the pass over the data (for an alias, its member's):
    bool whole = false;          // read from its first block to its end
    std::uint64_t blocks = 0;    // data blocks, the end block not counted
    std::uint64_t records = 0;   // records in the library's record format
    std::uint64_t bytes = 0;     // the blocks' data bytes, as stored
    std::string problem;         // why it is not whole; empty when it is
    [[nodiscard]] bool HoldsData() const { return !alias || aliasOf.empty(); }
};

enum class ELibraryKind { Pds, Pdse };

struct CLibrary {
    bool ok = false;         // the headers and the directory were read
    bool cancelled = false;
    std::string error;       // why it is no library, or where reading stopped
    std::vector<std::string> warnings;
    ELibraryKind kind = ELibraryKind::Pds;
    bool dataRead = false;   // the members were measured (not for a PDSE)
    bool programLibrary = false;  // load modules or program objects
    CRecordFormat memberFormat;   // from COPYR1
    std::vector<CLibraryMember> members;  // in directory (name) order
    [[nodiscard]] const CLibraryMember* ByName(const std::string& name) const;
};

// Whether the data file's first block holds COPYR1.
[[nodiscard]] bool IsLibraryUnload(COrdavisDoc& doc, const CTapeFile& file);

// What a reading of the members' data takes.
enum class EMemberData {
    Blocks,   // the blocks' data as stored
    Records,  // deblocked in the library's record format
};

// Receives the data of the members it wants, member by member.
class CMemberSink {
public:
    virtual ~CMemberSink() = default;
    // Whether to hand over member's data (member.HoldsData() always); all
    // holds the directory's every entry, aliases resolved.
    [[nodiscard]] virtual bool Wants(const CLibraryMember& member, const std::vector<CLibraryMember>& all) = 0;
    // False stops the reading: the receiver failed and keeps its reason.
    [[nodiscard]] virtual bool Begin(const CLibraryMember& member) = 0;
    [[nodiscard]] virtual bool Data(const std::uint8_t* data, std::size_t length) = 0;
    // The member is over: whole when problem is empty. False ends the
    // reading early, with nothing wrong (the receiver has all it wanted).
    [[nodiscard]] virtual bool End(const CLibraryMember& member, const std::string& problem) = 0;

protected:
    CMemberSink() = default;
    CMemberSink(const CMemberSink&) = default;
    CMemberSink& operator=(const CMemberSink&) = default;
};

// Reads the library in file: the directory, and in one pass the members'
// sizes, handing the data of those sink wants to it (sink may be null).
// Names and user ids are decoded from codePage (EBCDIC). progress (may be
// null) follows the data set; its Cancel stops the reading.
[[nodiscard]] CLibrary ReadLibrary(COrdavisDoc& doc, const CTapeFile& file, int codePage, CMemberSink* sink,
                                   EMemberData how, CProgressJob* progress);
