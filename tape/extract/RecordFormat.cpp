/*
 * Converts record format names and label fields into CRecordFormat, and back again.
 * ParseRecordFormat reads a kind letter, an optional B and then an optional S, and
 * RecordFormatName writes the same spelling. RecordFormatFromLabel reads fixed-position fields of
 * a label text and passes the single format letter to ParseRecordFormat.
 */
#include "tape/extract/RecordFormat.h"

#include <cctype>
#include <charconv>

namespace {

std::optional<std::uint32_t> Digits(std::string_view text, std::size_t at, std::size_t count)
{
    // The field must fit and from_chars must use up all count characters, so "00080" gives 80
    // while " 0080" fails.
    if (text.size() < at + count)
        return std::nullopt;
    std::uint32_t value = 0;
    const char* first = text.data() + at;
    const auto result = std::from_chars(first, first + count, value);
    if (result.ec != std::errc() || result.ptr != first + count)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<CRecordFormat> ParseRecordFormat(std::string_view name)
{
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.empty())
        return std::nullopt;
    CRecordFormat format;
    switch (upper[0]) {
    case 'F': format.kind = ERecordKind::Fixed; break;
    case 'V': format.kind = ERecordKind::Variable; break;
    // U takes no suffix, so "UB" is refused.
    case 'U': return upper == "U" ? std::optional(format) : std::nullopt;
    default: return std::nullopt;
    }
    std::string_view rest = std::string_view(upper).substr(1);
    if (!rest.empty() && rest[0] == 'B') {
        format.blocked = true;
        rest.remove_prefix(1);
    }
    // For example, "VBS" drops its B and leaves "S", so it is spanned. "FSB" is refused because B
    // must come before S, and "FX" is refused too.
    if (rest == "S")
        format.spanned = true;
    else if (!rest.empty())
        return std::nullopt;
    return format;
}

std::string RecordFormatName(const CRecordFormat& format)
{
    switch (format.kind) {
    case ERecordKind::Undefined: return "U";
    case ERecordKind::Fixed:
    case ERecordKind::Variable: break;
    }
    std::string name = format.kind == ERecordKind::Fixed ? "F" : "V";
    if (format.blocked)
        name += 'B';
    if (format.spanned)
        name += 'S';
    return name;
}

std::optional<CRecordFormat> RecordFormatFromLabel(std::string_view text)
{
    const std::string_view id = text.substr(0, 4);
    if (text.size() < 15 || (id != "HDR2" && id != "EOF2" && id != "EOV2"))
        return std::nullopt;
    std::optional<CRecordFormat> format = ParseRecordFormat(text.substr(4, 1));
    const std::optional<std::uint32_t> blksize = Digits(text, 5, 5);
    const std::optional<std::uint32_t> lrecl = Digits(text, 10, 5);
    if (!format || !blksize || !lrecl)
        return std::nullopt;
    // The label text may be trimmed of its trailing blanks.
    const char attribute = text.size() > 38 ? text[38] : ' ';
    format->blocked = attribute == 'B' || attribute == 'R';
    format->spanned = attribute == 'S' || attribute == 'R';
    // Undefined records are never blocked or spanned, whatever the attribute says.
    if (format->kind == ERecordKind::Undefined)
        format->blocked = format->spanned = false;
    format->blksize = *blksize;
    format->lrecl = *lrecl;
    // Fixed records of length 0 are refused; variable records may give 0.
    if (format->kind == ERecordKind::Fixed && format->lrecl == 0)
        return std::nullopt;
    return format;
}
