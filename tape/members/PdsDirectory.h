#pragma once
// A library's directory: 256-byte blocks, each beginning with the count of
// bytes it uses (those two included), then entries in name order. An entry
// is the member name (8 bytes, EBCDIC, blank-padded), the TTR of its first
// block (3 bytes) and a byte C: X'80' an alias, X'60' the number of TTRs in
// the user data, X'1F' the user data's length in halfwords. The entry named
// eight X'FF' bytes ends the directory.
//
// Entries written by the ISPF editor carry statistics in their user data:
// 30 bytes, or 40 with the extended-statistics flag.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pds {

inline constexpr std::size_t kBlockLength = 256;
inline constexpr std::size_t kNameLength = 8;

struct CIspfStats {
    int version = 0;       // 1..99
    int modification = 0;  // 0..99
    std::string created;   // "2024-02-29"
    std::string changed;   // "2024-02-29 13:45:07"
    std::uint32_t currentLines = 0;
    std::uint32_t initialLines = 0;
    std::uint32_t modifiedLines = 0;
    std::string user;      // the user id, decoded, blanks removed
};

struct CDirectoryEntry {
    std::array<std::uint8_t, kNameLength> name{};  // as stored (EBCDIC)
    std::uint32_t ttr = 0;
    bool alias = false;
    int userTtrs = 0;
    std::vector<std::uint8_t> userData;
};

// What one directory block holds.
struct CDirectoryBlock {
    std::vector<CDirectoryEntry> entries;
    bool last = false;   // it holds the end entry: no entry follows in any block
    std::string error;   // why the block cannot be read whole; entries before the fault are kept
};

// The entries of one block of kBlockLength bytes.
[[nodiscard]] CDirectoryBlock ParseDirectoryBlock(const std::uint8_t* block);

// The statistics the user data holds, when it holds well-formed ones
// (versions and dates in packed decimal that make sense); codePage decodes
// the user id.
[[nodiscard]] std::optional<CIspfStats> ParseIspfStats(const std::vector<std::uint8_t>& userData, int userTtrs,
                                                       int codePage);

// The member name in UTF-8 from codePage, trailing blanks removed.
[[nodiscard]] std::string MemberNameText(const std::array<std::uint8_t, kNameLength>& name, int codePage);

}  // namespace pds
