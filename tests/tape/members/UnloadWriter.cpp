/*
 * Builds, for tests, the logical records of an unloaded partitioned library and writes them to a
 * labeled tape. The records are a data set description record, an extent record, paired 276-byte
 * directory units, and then one record per track of member data. Member blocks go onto relative
 * tracks from 1, each behind a 12-byte prefix that Count derives from the two fixed extents. Each
 * directory entry holds the TTR of its member's first block. Entries, including aliases and stray
 * ones, are sorted by padded EBCDIC name and packed into 256-byte directory blocks.
 */
#include "tests/tape/members/UnloadWriter.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <stdexcept>

#include "utility/CodePage.h"

namespace unloadtest {

namespace {

// Used both to turn relative tracks into cylinder and head in Count and UnloadRecords, and as the
// value stored in byte 27 of the first record.
constexpr std::uint16_t kTracksPerCylinder = 15;
// Extent 0: 6 tracks from cylinder 10 head 3; extent 1: 60,000 tracks from cylinder 20.
struct Extent {
    std::uint16_t cc, hh, tracks;
};
// Count walks these in order, so relative tracks 0 to 5 fall in extent 0 and 6 to 60,005 in extent
// 1. Any track past that throws.
constexpr Extent kExtents[] = {{10, 3, 6}, {20, 0, 60000}};

// Appends the low 16 bits of v, high byte first. Any higher bits are dropped.
void Half(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Puts two decimal digits in one byte with the tens in the high nibble, so 45 gives 0x45. It
// expects v from 0 to 99.
std::uint8_t Packed(int v) { return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10)); }

// The count field of a block at relative track `track`, record r.
Bytes Count(int track, int r, std::uint8_t keyLength, std::uint16_t dataLength)
{
    // Example: track 7 is past extent 0's 6 tracks, so the loop leaves track 1 and m 1. That gives
    // absolute track 20*15+0+1 = 301, which is cylinder 20, head 1.
    int m = 0;
    while (track >= kExtents[m].tracks) {
        if (m + 1 == static_cast<int>(std::size(kExtents)))
            throw std::invalid_argument("the library outgrows its extents");
        track -= kExtents[m].tracks;
        ++m;
    }
    // Relative track 0 is absolute 10*15+3 = 153 (cylinder 10, head 3), and relative track 6 is
    // 300 (cylinder 20, head 0).
    const int absolute = kExtents[m].cc * kTracksPerCylinder + kExtents[m].hh + track;
    // Byte 1 carries the extent index. It is followed by cylinder, head, record number, key length
    // and data length, 12 bytes in all.
    Bytes out = {0, static_cast<std::uint8_t>(m), 0, 0};
    Half(out, static_cast<std::uint32_t>(absolute / kTracksPerCylinder));
    Half(out, static_cast<std::uint32_t>(absolute % kTracksPerCylinder));
    out.push_back(static_cast<std::uint8_t>(r));
    out.push_back(keyLength);
    Half(out, dataLength);
    return out;
}

Bytes Name8(const std::string& name)
{
    Bytes out = Ebcdic(name);
    // Pads with 0x40, the EBCDIC space, to 8 bytes. resize also truncates any longer name to 8.
    out.resize(8, 0x40);
    return out;
}

Bytes StatsBytes(const Stats& s)
{
    // Gives 30 bytes: four bytes of version, modification, a zero and seconds, then two 4-byte
    // dates, hours, minutes, three line counts, the 8-byte user and two 0x40 bytes. The even
    // length lets UnloadRecords store it as 15 halfwords.
    Bytes out = {Packed(s.version), Packed(s.modification), 0, Packed(s.seconds)};
    for (const auto [year, day] : {std::pair{s.createdYear, s.createdDay}, std::pair{s.changedYear, s.changedDay}}) {
        // Year 2024 and day 60 become 01 24 06 0F: a century byte of 2024/100-19 = 1, then the
        // packed year, then the day as digits 0, 6, 0 followed by an F nibble.
        out.push_back(static_cast<std::uint8_t>(year / 100 - 19));
        out.push_back(Packed(year % 100));
        out.push_back(Packed(day / 10));
        out.push_back(static_cast<std::uint8_t>((day % 10) << 4 | 0x0F));
    }
    out.push_back(Packed(s.hours));
    out.push_back(Packed(s.minutes));
    Half(out, s.currentLines);
    Half(out, s.initialLines);
    Half(out, s.modifiedLines);
    const Bytes user = Name8(s.user);
    out.insert(out.end(), user.begin(), user.end());
    out.push_back(0x40);
    out.push_back(0x40);
    return out;
}

// One directory entry. ttr holds track<<8 | record in its low 24 bits, and userData is empty or
// the 30 bytes from StatsBytes.
struct Entry {
    std::string name;
    std::uint32_t ttr;
    bool alias;
    Bytes userData;
};

}  // namespace

Bytes Ebcdic(const std::string& text)
{
    Bytes out(text.begin(), text.end());
    // Translates the buffer in place. Each character stays one byte, so the size is unchanged.
    TranslateString(out.data(), kCodePage037, out.data(), kCodePage1252, out.size());
    return out;
}

std::vector<Bytes> MemberBlocks(tapebuild::RecordFormat format, std::uint32_t lrecl, std::uint32_t blksize,
                                const std::vector<Bytes>& records)
{
    return tapebuild::BlockRecords({format, lrecl, blksize}, records);
}

std::vector<Bytes> UnloadRecords(const Library& library)
{
    std::vector<Bytes> records;
    // The first record is 56 bytes. Byte 0 is 0x40 for a PDSE; blksize and lrecl sit high byte
    // first at 6 and 8; recfm is at 10.
    Bytes r1(56, 0);
    r1[0] = library.pdse ? 0x40 : 0x00;
    r1[1] = 0xCA;
    r1[2] = 0x6D;
    r1[3] = 0x0F;
    r1[4] = 0x02;  // DSORG PO
    r1[6] = static_cast<std::uint8_t>(library.blksize >> 8);
    r1[7] = static_cast<std::uint8_t>(library.blksize);
    r1[8] = static_cast<std::uint8_t>(library.lrecl >> 8);
    r1[9] = static_cast<std::uint8_t>(library.lrecl);
    r1[10] = library.recfm;
    r1[16] = 0x30;  // device type 3390
    r1[19] = 0x0F;
    r1[27] = kTracksPerCylinder;
    records.push_back(r1);

    Bytes r2(16, 0);
    for (const Extent& e : kExtents) {
        // Each extent takes 16 bytes: six zeros, then start cylinder and head, end cylinder and
        // head, and track count. Extent 1 ends at track 300+60000-1 = 60299, which is cylinder
        // 4019, head 14.
        Bytes extent = {0, 0, 0, 0, 0, 0};
        Half(extent, e.cc);
        Half(extent, e.hh);
        const int end = e.cc * kTracksPerCylinder + e.hh + e.tracks - 1;
        Half(extent, static_cast<std::uint32_t>(end / kTracksPerCylinder));
        Half(extent, static_cast<std::uint32_t>(end % kTracksPerCylinder));
        Half(extent, e.tracks);
        r2.insert(r2.end(), extent.begin(), extent.end());
    }
    // Pads the record to a 16-byte prefix plus 16 slots of 16 bytes. The slots after the two
    // extents stay zero.
    r2.resize(16 + 16 * 16, 0);
    records.push_back(r2);

    // Member data from relative track 1 on, one record per track.
    std::vector<Entry> entries;
    // A std::map keeps tracks in ascending order for the records appended at the end. Track 0
    // never holds data.
    std::map<int, Bytes> tracks;
    int track = 1;
    int r = 1;
    // With blocksPerTrack 3, successive blocks get TTRs 0x000101, 0x000102 and 0x000103, then
    // 0x000201. End blocks count against the limit too.
    auto put = [&](const Bytes& data) {
        if (r > library.blocksPerTrack) {
            ++track;
            r = 1;
        }
        const Bytes count = Count(track, r, 0, static_cast<std::uint16_t>(data.size()));
        Bytes& unit = tracks[track];
        unit.insert(unit.end(), count.begin(), count.end());
        unit.insert(unit.end(), data.begin(), data.end());
        const std::uint32_t ttr = static_cast<std::uint32_t>(track << 8 | r);
        ++r;
        return ttr;
    };
    // first is the TTR of the member's first data block, or of its end block if it has none. A
    // member with no blocks and withoutEnd keeps TTR 0.
    for (const Member& member : library.members) {
        std::uint32_t first = 0;
        bool begun = false;
        for (const Bytes& block : member.blocks) {
            const std::uint32_t ttr = put(block);
            if (!begun)
                first = ttr;
            begun = true;
        }
        if (!member.withoutEnd) {
            // The empty block that ends the member: its count has data length 0.
            const std::uint32_t ttr = put({});
            if (!begun)
                first = ttr;
        }
        const Bytes stats = member.stats ? StatsBytes(*member.stats) : Bytes{};
        entries.push_back({member.name, first, false, stats});
        for (const std::string& alias : member.aliases)
            entries.push_back({alias, first, true, stats});
    }
    for (const auto& [name, ttr] : library.strayEntries)
        entries.push_back({name, ttr, false, {}});
    // Compares EBCDIC bytes, so digits sort after letters. std::sort is not stable, so entries
    // with equal names end up in no set order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return Name8(a.name) < Name8(b.name); });

    // Directory blocks, two to a record, then one empty block after the end.
    std::vector<Bytes> blocks;
    std::vector<Bytes> keys;
    std::size_t at = 0;
    bool ended = false;
    while (!ended) {
        // The first two bytes hold the used length and are filled in once the block is complete.
        // key ends as the last name placed, or all 0xFF.
        Bytes block = {0, 0};
        Bytes key(8, 0xFF);
        int n = 0;
        // Keeps 12 bytes free for the end marker. Entries without user data (12 bytes each) fit 20
        // to a block: 2+12*20 = 242 is within 244.
        while (at < entries.size() && n < library.entriesPerBlock &&
               block.size() + 12 + entries[at].userData.size() <= 256 - 12) {
            const Entry& e = entries[at++];
            const Bytes name = Name8(e.name);
            block.insert(block.end(), name.begin(), name.end());
            block.push_back(static_cast<std::uint8_t>(e.ttr >> 16));
            block.push_back(static_cast<std::uint8_t>(e.ttr >> 8));
            block.push_back(static_cast<std::uint8_t>(e.ttr));
            // The flag byte holds the alias bit 0x80 plus the user data length in halfwords. An
            // alias with stats gives 0x8F.
            block.push_back(static_cast<std::uint8_t>((e.alias ? 0x80 : 0) | e.userData.size() / 2));
            block.insert(block.end(), e.userData.begin(), e.userData.end());
            key = name;
            ++n;
        }
        // Reached in the same block as the last entry, or at once if there are no entries. The 8
        // bytes of 0xFF and 4 zeros fit because of the reserve kept above.
        if (at == entries.size()) {
            block.insert(block.end(), 8, 0xFF);
            block.insert(block.end(), 4, 0x00);
            key.assign(8, 0xFF);
            ended = true;
        }
        // The used length counts the length field itself. One entry without stats plus the end
        // marker gives 2+12+12 = 26.
        const std::size_t used = block.size();
        block[0] = static_cast<std::uint8_t>(used >> 8);
        block[1] = static_cast<std::uint8_t>(used);
        block.resize(256, 0);
        blocks.push_back(block);
        keys.push_back(key);
    }
    // The extra block after the end has a used length of 2, meaning only its length field.
    blocks.push_back(Bytes(256, 0));
    blocks[blocks.size() - 1][1] = 2;
    keys.push_back(Bytes(8, 0xFF));
    // Each unit is a 12-byte count (first byte 0x08 for a PDSE; the last four bytes give record 0,
    // key length 8 and data length 0x0100), then the 8-byte key and the 256-byte block. An odd
    // count leaves one unit in the last record.
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        Bytes record;
        for (std::size_t j = i; j < std::min(i + 2, blocks.size()); ++j) {
            Bytes count(8, 0);
            if (library.pdse)
                count[0] = 0x08;
            count.insert(count.end(), {0, 8, 1, 0});
            record.insert(record.end(), count.begin(), count.end());
            record.insert(record.end(), keys[j].begin(), keys[j].end());
            record.insert(record.end(), blocks[j].begin(), blocks[j].end());
        }
        records.push_back(record);
    }
    for (auto& [t, unit] : tracks)
        records.push_back(unit);
    return records;
}

tapebuild::Image UnloadTape(const std::vector<Bytes>& records, tapebuild::Format format, std::uint32_t blockLength,
                            const std::string& name)
{
    tapebuild::TapePlan plan(format);
    std::uint32_t longest = 0;
    for (const Bytes& record : records)
        longest = std::max(longest, static_cast<std::uint32_t>(record.size()));
    // The LRECL adds 4 bytes to the longest record for the record descriptor word. Because
    // blockLength is smaller than the records, they span blocks.
    plan.Vol1("VOL001").DataSet(name, {tapebuild::RecordFormat::VBS, longest + 4, blockLength}, records);
    plan.TapeMark();
    return tapebuild::Build(plan);
}

}  // namespace unloadtest
