/*
 * Parses the fixed layouts of an unloaded library: the first-block test, COPYR1, COPYR2 and each
 * unit's 12-byte count. It also maps a unit's disk address to a TTR. These functions keep no
 * state, but BlockTtr needs the extents from COPYR2 and the tracks per cylinder from COPYR1, so
 * both headers must be parsed first.
 */
#include "tape/members/UnloadLayout.h"

#include <cstring>

#include "utility/StringPrintf.h"

namespace unload {

namespace {

std::uint16_t Half(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

bool IsUnloadFirstBlock(const std::uint8_t* data, std::size_t length)
{
    // Twelve bytes are needed to reach the eye-catcher at bytes 9 to 11, which are COPYR1's bytes
    // 1 to 3 behind the two descriptor words.
    if (length < kCopyR1InFirstBlock + 4)
        return false;
    const std::size_t blockLength = Half(data);
    // The segment starts at byte 4, with its control byte at 6, so 4 plus the segment length must
    // fit within the block length.
    const std::size_t segmentLength = Half(data + 4);
    // The segment is whole (control byte 0) and lies within the block.
    return blockLength >= 8 && blockLength <= length && segmentLength >= 8 && 4 + segmentLength <= blockLength &&
           data[6] == 0 && std::memcmp(data + kCopyR1InFirstBlock + 1, kEyeCatcher, 3) == 0;
}

std::optional<CCopyR1> ParseCopyR1(const std::uint8_t* data, std::size_t length)
{
    if (length < kCopyR1Length || std::memcmp(data + 1, kEyeCatcher, 3) != 0)
        return std::nullopt;
    CCopyR1 r1;
    // The top two bits give the kind: 0 Pds, 1 Pdse, 2 Incomplete, 3 Reserved.
    r1.kind = static_cast<EUnloadKind>(data[0] >> 6);
    r1.programObjects = (data[0] & 0x10) != 0;  // bit 3
    r1.dsorg = Half(data + 4);
    r1.blksize = Half(data + 6);
    r1.lrecl = Half(data + 8);
    r1.recfm = data[10];
    r1.keyLength = data[11];
    // The device type fields begin at 16: type (4), largest block (4),
    // cylinders (2), tracks per cylinder (2), track length (2), ...
    r1.tracksPerCylinder = Half(data + 26);
    return r1;
}

std::optional<std::vector<CExtent>> ParseCopyR2(const std::uint8_t* data, std::size_t length)
{
    if (length < kCopyR2Length)
        return std::nullopt;
    std::vector<CExtent> extents;
    for (std::size_t i = 0; i < kMaxExtents; ++i) {
        // Each: device module and UCB address (4), bin (2), start CC HH,
        // end CC HH, tracks (2).
        const std::uint8_t* e = data + 16 + i * kExtentLength;
        // Within each 16-byte extent the fields sit at 6 start cylinder, 8 start head, 10 end
        // cylinder, 12 end head and 14 tracks; a first extent with no tracks yields an empty list.
        CExtent extent{Half(e + 6), Half(e + 8), Half(e + 10), Half(e + 12), Half(e + 14)};
        if (extent.tracks == 0)
            break;
        extents.push_back(extent);
    }
    return extents;
}

CRecordFormat MemberRecordFormat(const CCopyR1& r1)
{
    CRecordFormat format;
    // Bits 00 name no kind and are taken as undefined, the same as both bits set.
    const std::uint8_t kind = r1.recfm & kRecfmUndefined;
    format.kind = kind == kRecfmUndefined  ? ERecordKind::Undefined
                  : kind == kRecfmFixed    ? ERecordKind::Fixed
                  : kind == kRecfmVariable ? ERecordKind::Variable
                                           : ERecordKind::Undefined;
    if (format.kind != ERecordKind::Undefined) {
        // Blocked and spanned are kept only for fixed and variable records; for example, recfm
        // X'90' with lrecl 80 gives fixed blocked records of 80 bytes.
        format.blocked = (r1.recfm & kRecfmBlocked) != 0;
        format.spanned = (r1.recfm & kRecfmSpanned) != 0;
    }
    format.lrecl = r1.lrecl;
    format.blksize = r1.blksize;
    // A fixed format without its length cannot cut records: each block is one.
    if (format.kind == ERecordKind::Fixed && format.lrecl == 0)
        format = CRecordFormat{ERecordKind::Undefined, false, false, 0, r1.blksize};
    return format;
}

CCount ParseCount(const std::uint8_t* data)
{
    CCount count;
    count.flag = data[0];
    count.extent = data[1];
    // Bytes 2 and 3 (BB) are skipped.
    count.cylinder = Half(data + 4);
    count.head = Half(data + 6);
    count.record = data[8];
    count.keyLength = data[9];
    count.dataLength = Half(data + 10);
    return count;
}

std::optional<std::uint32_t> BlockTtr(const CCount& count, const std::vector<CExtent>& extents,
                                      std::uint16_t tracksPerCylinder)
{
    if (count.extent >= extents.size() || tracksPerCylinder == 0)
        return std::nullopt;
    std::uint32_t before = 0;
    for (std::size_t i = 0; i < count.extent; ++i)
        before += extents[i].tracks;
    const CExtent& extent = extents[count.extent];
    const std::int64_t track = std::int64_t{count.cylinder} * tracksPerCylinder + count.head;
    const std::int64_t start = std::int64_t{extent.startCylinder} * tracksPerCylinder + extent.startHead;
    if (track < start || track - start >= extent.tracks)
        return std::nullopt;
    // Example: with 15 tracks per cylinder, extent 0 of 30 tracks and extent 1 starting at
    // cylinder 100 head 0, a block at M 1, cylinder 100, head 3, record 2 lies 3 tracks in. That
    // makes the relative track 33 and the TTR X'002102'.
    const std::int64_t relative = before + (track - start);
    // TT has only two bytes, so a relative track above 65535 cannot be expressed as a TTR.
    if (relative > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint32_t>(relative << 8 | count.record);
}

std::string TtrText(std::uint32_t ttr) { return StringPrintf("%06X", static_cast<unsigned>(ttr)); }

}  // namespace unload
