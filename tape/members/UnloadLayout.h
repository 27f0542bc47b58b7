#pragma once
// The records of a library unloaded to a sequential data set (variable
// spanned records), as the logical records come out of the deblocker,
// without descriptor words:
//   COPYR1   flags, the eye-catcher CA 6D 0F, the library's DCB fields
//            (organisation, block size, record length, record format, key
//            length) and the device's geometry (tracks per cylinder);
//   COPYR2   the library's disk extents (start and end cylinder and head,
//            tracks), which turn a block's disk address into its TTR;
//   then records made of units: each a 12-byte count (F M BB CC HH R KL DL)
//   and the block's key and data. Directory blocks (record number 0, key 8,
//   data 256) come first; member data follows track by track, a block with
//   no data (DL 0) ending each member.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tape/extract/RecordFormat.h"

namespace unload {

inline constexpr std::size_t kCopyR1Length = 56;   // the fields read here; the record may be longer
inline constexpr std::size_t kExtentLength = 16;
inline constexpr std::size_t kMaxExtents = 16;
inline constexpr std::size_t kCopyR2Length = 16 + kMaxExtents * kExtentLength;
inline constexpr std::size_t kCountLength = 12;
inline constexpr std::size_t kDirectoryKeyLength = 8;
inline constexpr std::size_t kDirectoryBlockLength = 256;
inline constexpr std::uint8_t kEyeCatcher[3] = {0xCA, 0x6D, 0x0F};

// COPYR1's first byte, bits 0-1 (the most significant first).
enum class EUnloadKind { Pds, Pdse, Incomplete, Reserved };

// DS1RECFM bits.
inline constexpr std::uint8_t kRecfmFixed = 0x80;
inline constexpr std::uint8_t kRecfmVariable = 0x40;
inline constexpr std::uint8_t kRecfmUndefined = 0xC0;
inline constexpr std::uint8_t kRecfmBlocked = 0x10;
inline constexpr std::uint8_t kRecfmSpanned = 0x08;

struct CCopyR1 {
    EUnloadKind kind = EUnloadKind::Pds;
    bool programObjects = false;
    std::uint16_t dsorg = 0;
    std::uint16_t blksize = 0;
    std::uint16_t lrecl = 0;
    std::uint8_t recfm = 0;
    std::uint8_t keyLength = 0;
    std::uint16_t tracksPerCylinder = 0;
};

struct CExtent {
    std::uint16_t startCylinder = 0;
    std::uint16_t startHead = 0;
    std::uint16_t endCylinder = 0;
    std::uint16_t endHead = 0;
    std::uint16_t tracks = 0;
};

// Where COPYR1 sits in a VS data set's first block: behind the block and
// segment descriptor words.
inline constexpr std::size_t kCopyR1InFirstBlock = 8;

// Whether a data set's first block holds COPYR1: a variable block whose
// first segment is whole and carries the eye-catcher.
[[nodiscard]] bool IsUnloadFirstBlock(const std::uint8_t* data, std::size_t length);

// COPYR1 from its logical record; nothing when it is too short or lacks
// the eye-catcher.
[[nodiscard]] std::optional<CCopyR1> ParseCopyR1(const std::uint8_t* data, std::size_t length);
// The extents of COPYR2, up to the first that holds no track; nothing when
// the record is too short.
[[nodiscard]] std::optional<std::vector<CExtent>> ParseCopyR2(const std::uint8_t* data, std::size_t length);

// The members' record format as COPYR1 gives it; lengths from its DCB fields.
[[nodiscard]] CRecordFormat MemberRecordFormat(const CCopyR1& r1);

// One unit's count field.
struct CCount {
    std::uint8_t flag = 0;
    std::uint8_t extent = 0;  // M: which extent the address lies in
    std::uint16_t cylinder = 0;
    std::uint16_t head = 0;
    std::uint8_t record = 0;
    std::uint8_t keyLength = 0;
    std::uint16_t dataLength = 0;
    [[nodiscard]] std::size_t UnitLength() const { return kCountLength + keyLength + dataLength; }
    [[nodiscard]] bool IsDirectoryBlock() const
    {
        return record == 0 && keyLength == kDirectoryKeyLength && dataLength == kDirectoryBlockLength;
    }
};
[[nodiscard]] CCount ParseCount(const std::uint8_t* data);

// The TTR (relative track, record) of a block at count's address, from the
// extents and the tracks per cylinder; nothing when the address lies in no
// extent.
[[nodiscard]] std::optional<std::uint32_t> BlockTtr(const CCount& count, const std::vector<CExtent>& extents,
                                                    std::uint16_t tracksPerCylinder);

// "0001A3" for a TTR.
[[nodiscard]] std::string TtrText(std::uint32_t ttr);

}  // namespace unload
