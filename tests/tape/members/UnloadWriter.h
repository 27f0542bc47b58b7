#pragma once
// The tests' own writer of unloaded libraries, from the published layout:
// COPYR1 and COPYR2, directory records of 276-byte units (count, key,
// 256-byte block), then one record per track of member data, each block
// behind its count with the disk address of a two-extent data set, a block
// with no data ending each member. The records go onto a tape through the
// tape builder, as variable spanned records.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/builder/TapeBuilder.h"

namespace unloadtest {

using Bytes = std::vector<std::uint8_t>;

struct Stats {
    int version = 1;
    int modification = 0;
    int createdYear = 2024;  // with the day of the year
    int createdDay = 60;
    int changedYear = 2025;
    int changedDay = 1;
    int hours = 13, minutes = 45, seconds = 7;
    std::uint16_t currentLines = 0, initialLines = 0, modifiedLines = 0;
    std::string user = "IBMUSER";
};

struct Member {
    std::string name;
    std::vector<Bytes> blocks;         // its data blocks as stored on disk
    std::vector<std::string> aliases;  // entries sharing its TTR, marked alias
    std::optional<Stats> stats;
    bool withoutEnd = false;           // no block ends it (damage)
};

struct Library {
    std::uint8_t recfm = 0x90;  // FB
    std::uint16_t lrecl = 80;
    std::uint16_t blksize = 800;
    bool pdse = false;
    int blocksPerTrack = 3;     // blocks (end blocks included) on one track
    int entriesPerBlock = 4;    // at most, so that the directory spans blocks
    std::vector<Member> members;
    // Entries whose TTR points past the data (damage).
    std::vector<std::pair<std::string, std::uint32_t>> strayEntries;
};

// The blocks of records in the library's format (F, FB, V, VB, U).
[[nodiscard]] std::vector<Bytes> MemberBlocks(tapebuild::RecordFormat format, std::uint32_t lrecl,
                                              std::uint32_t blksize, const std::vector<Bytes>& records);

// The unload's logical records.
[[nodiscard]] std::vector<Bytes> UnloadRecords(const Library& library);

// Text in code page 37.
[[nodiscard]] Bytes Ebcdic(const std::string& text);

// A labeled tape holding the records as data set name (variable spanned,
// blocks of at most blockLength bytes, so that records span blocks).
[[nodiscard]] tapebuild::Image UnloadTape(const std::vector<Bytes>& records, tapebuild::Format format,
                                          std::uint32_t blockLength = 1000, const std::string& name = "MY.LIB");

}  // namespace unloadtest
