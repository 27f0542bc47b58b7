/*
 * Decodes a library's directory and its editor statistics. ParseDirectoryBlock walks one 256-byte
 * block into entries, and ParseIspfStats turns an entry's user data into statistics; both rely on
 * the big-endian and packed-decimal helpers here. Neither keeps any state, so blocks can be handed
 * over one at a time in directory order until a block reports last. MemberNameText turns names and
 * the user id into UTF-8 through the code page's table.
 */
#include "tape/members/PdsDirectory.h"

#include <cstring>

#include "utility/AnsiToUtf8.h"
#include "utility/CodePage.h"
#include "utility/StringPrintf.h"

namespace pds {

namespace {

// The fixed part of an entry is the 8-byte name, the 3-byte TTR and the C byte, 12 bytes in all;
// up to 31 halfwords (62 bytes) of user data follow it.
constexpr std::size_t kEntryFixedLength = kNameLength + 4;
constexpr std::size_t kStatsLength = 30;
constexpr std::size_t kExtendedStatsLength = 40;
constexpr std::uint8_t kExtendedStatsFlag = 0x20;

// Two decimal digits of a packed byte, or -1.
int PackedPair(std::uint8_t b)
{
    // Each nibble must be a decimal digit: X'24' gives 24, while X'2A' or X'F1' gives -1.
    const int high = b >> 4;
    const int low = b & 0x0F;
    return high > 9 || low > 9 ? -1 : high * 10 + low;
}

std::uint32_t Half(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }
std::uint32_t Word(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A date stored as century byte (0: 19xx, 1: 20xx) and packed 0Y YD DF
// (YYDDD, sign F) as "YYYY-MM-DD"; nothing when it is none.
std::optional<std::string> PackedJulianDate(const std::uint8_t* p)
{
    // Here p[0] is the century, p[1] the year's two digits, p[2] the day's first two digits and
    // p[3] its last digit above the sign nibble F.
    if (p[0] > 1 || (p[3] & 0x0F) != 0x0F)
        return std::nullopt;
    const int yy = PackedPair(p[1]);
    const int dd = PackedPair(p[2]);
    const int d = p[3] >> 4;
    if (yy < 0 || dd < 0 || d > 9)
        return std::nullopt;
    const int year = 1900 + 100 * p[0] + yy;
    // Example: 01 24 06 0F gives year 2024 and day 60; January's 31 days leave 29, which fits
    // February's 29 in a leap year, so the result is 2024-02-29. The loop always ends within
    // twelve months because day was checked against the year's length.
    int day = dd * 10 + d;
    const int days = IsLeap(year) ? 366 : 365;
    if (day < 1 || day > days)
        return std::nullopt;
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    while (true) {
        const int length = kMonthDays[month] + (month == 1 && IsLeap(year) ? 1 : 0);
        if (day <= length)
            break;
        day -= length;
        ++month;
    }
    return StringPrintf("%04d-%02d-%02d", year, month + 1, day);
}

}  // namespace

CDirectoryBlock ParseDirectoryBlock(const std::uint8_t* block)
{
    CDirectoryBlock result;
    // The count includes its own two bytes, so entries begin at byte 2, and a block holding no
    // entries says 2.
    const std::size_t used = Half(block);
    if (used < 2 || used > kBlockLength) {
        result.error = StringPrintf("the block says it uses %zu bytes of %zu", used, kBlockLength);
        return result;
    }
    std::size_t at = 2;
    while (at < used) {
        if (used - at < kNameLength) {
            result.error = StringPrintf("an entry at byte %zu runs past the bytes the block uses", at);
            return result;
        }
        CDirectoryEntry entry;
        std::memcpy(entry.name.data(), block + at, kNameLength);
        static constexpr std::uint8_t kEnd[kNameLength] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        // The end entry is tested before the fixed-length check so that it needs only its eight
        // name bytes; anything after it in the block is not read.
        if (std::memcmp(entry.name.data(), kEnd, kNameLength) == 0) {
            result.last = true;
            return result;
        }
        if (used - at < kEntryFixedLength) {
            result.error = StringPrintf("an entry at byte %zu runs past the bytes the block uses", at);
            return result;
        }
        const std::uint8_t* p = block + at + kNameLength;
        entry.ttr = static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
        const std::uint8_t c = p[3];
        entry.alias = (c & 0x80) != 0;
        entry.userTtrs = (c >> 5) & 0x03;
        // C = X'8F' is an alias with no user TTRs and 15 halfwords, that is 30 bytes, of user
        // data.
        const std::size_t userLength = std::size_t{c & 0x1Fu} * 2;
        // On any error the entries already pushed stay in the result. A block that is used to its
        // end without an end entry returns last false with no error, so more blocks follow.
        if (used - at - kEntryFixedLength < userLength) {
            result.error = StringPrintf("the entry at byte %zu runs past the bytes the block uses", at);
            return result;
        }
        entry.userData.assign(p + 4, p + 4 + userLength);
        at += kEntryFixedLength + userLength;
        result.entries.push_back(std::move(entry));
    }
    return result;
}

std::optional<CIspfStats> ParseIspfStats(const std::vector<std::uint8_t>& u, int userTtrs, int codePage)
{
    if (userTtrs != 0)
        return std::nullopt;
    // The offsets are 0 version, 1 modification, 2 flags, 3 seconds, 4 and 8 the dates, 12 hours,
    // 13 minutes, 14 to 19 halfword line counts and 20 to 27 the user id. The extended form adds
    // word line counts at 28 to 39, which replace the halfword counts.
    const bool extended = u.size() == kExtendedStatsLength && (u.size() > 2 && (u[2] & kExtendedStatsFlag) != 0);
    if (u.size() != kStatsLength && !extended)
        return std::nullopt;
    const std::uint8_t* p = u.data();
    CIspfStats stats;
    stats.version = PackedPair(p[0]);
    stats.modification = PackedPair(p[1]);
    const int seconds = PackedPair(p[3]);
    const int hours = PackedPair(p[12]);
    const int minutes = PackedPair(p[13]);
    const std::optional<std::string> created = PackedJulianDate(p + 4);
    const std::optional<std::string> changed = PackedJulianDate(p + 8);
    // Every field must be valid for any statistics to be returned, and version 0 counts as none.
    if (stats.version < 1 || stats.modification < 0 || seconds < 0 || seconds > 59 || hours < 0 || hours > 23 ||
        minutes < 0 || minutes > 59 || !created || !changed)
        return std::nullopt;
    stats.created = *created;
    stats.changed = *changed + StringPrintf(" %02d:%02d:%02d", hours, minutes, seconds);
    if (extended) {
        stats.currentLines = Word(p + 28);
        stats.initialLines = Word(p + 32);
        stats.modifiedLines = Word(p + 36);
    } else {
        stats.currentLines = Half(p + 14);
        stats.initialLines = Half(p + 16);
        stats.modifiedLines = Half(p + 18);
    }
    std::array<std::uint8_t, kNameLength> user{};
    std::memcpy(user.data(), p + 20, kNameLength);
    stats.user = MemberNameText(user, codePage);
    return stats;
}

std::string MemberNameText(const std::array<std::uint8_t, kNameLength>& name, int codePage)
{
    // Each byte maps through the 256-entry table to one UTF-16 unit, which is appended as UTF-8;
    // an all-blank name gives an empty string.
    const std::array<char16_t, 256>& table = CodePageTable(codePage);
    std::string text;
    for (const std::uint8_t b : name)
        AppendUtf8(text, table[b]);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace pds
