#include "tape/report/TapeSummary.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include <sys/mman.h>

#include "tape/doc/OrdavisDoc.h"
#include "tape/report/BlockListing.h"
#include "utility/SplitPath.h"
#include "utility/StringPrintf.h"

namespace {

// A piece of a label text by offset and length, clamped to the text: a label
// shorter than the field gives what it has, or nothing.
std::string Mid(const std::string& text, std::size_t offset, std::size_t length)
{
    return offset < text.size() ? text.substr(offset, length) : std::string();
}

std::string Trim(const std::string& text)
{
    static const char* const kBlanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::string TapeCompressionName(const COrdavisDoc& doc)
{
    switch ((doc.GetFlags2Seen() & 0xC0) | (doc.GetFlags1Seen() & 0x03)) {
    case 0x00:
        return {};
    case 0x01:
        return "ZLIB";
    case 0x02:
        return "BZIP2";
    case 0x40:
        return "Bus-Tech HW";
    case 0x80:
        return "Bus-Tech ZLIB";
    default:
        return "mixed";
    }
}

namespace {

std::string VolumeSerial(const COrdavisDoc& doc) { return Mid(doc.GetVolumeLabel(), 4, 6); }

// value / divisor x 100 with two decimals; a divisor of 0 (an empty file, a
// file whose listing was cancelled) has no percentage to show.
std::string Percentage(std::int64_t value, std::int64_t divisor, const CLocale& locale)
{
    if (divisor == 0)
        return "n/a";
    return locale.FormatNumber(static_cast<double>(value) / static_cast<double>(divisor) * 100.0, -1);
}

struct Figures {
    std::int64_t totalBytes = 0;
    std::int64_t chunks = 0;
    std::int64_t dataBytes = 0;
    std::int64_t blockBytes = 0;

    void Add(const CFileStats& stats)
    {
        totalBytes += stats.m_nTotalBytes;
        chunks += stats.m_nChunks;
        dataBytes += stats.m_nDataBytes;
        blockBytes += stats.m_nBlockBytes;
    }
};

// Appends text right-aligned in width bytes, as "%17s" would; like "%s" it
// stops at a NUL byte.
void AppendPaddedText(std::string& out, std::string_view text, std::size_t width)
{
    text = text.substr(0, std::min(text.size(), std::strlen(text.data())));
    if (text.size() < width)
        out.append(width - text.size(), ' ');
    out.append(text);
}

void AppendPaddedText(std::string& out, const std::string& text, std::size_t width)
{
    AppendPaddedText(out, std::string_view(text.c_str()), width);
}

// Formats whole numbers as the locale does, without its temporary strings:
// the places of the group separators are learnt once from the locale's own
// text of the longest number, so the result is the locale's to the byte.
// Where that text cannot be read that way, the locale formats each number.
class FastNumbers {
public:
    explicit FastNumbers(const CLocale& locale) : m_locale(locale)
    {
        const std::string probe = locale.FormatNumber(std::numeric_limits<std::int64_t>::max());
        const std::string& sep = locale.ThousandsSep();
        std::size_t digits = 0;
        std::size_t i = probe.size();
        m_usable = true;
        while (i > 0) {
            if (probe[i - 1] >= '0' && probe[i - 1] <= '9') {
                ++digits;
                --i;
            } else if (!sep.empty() && i >= sep.size() && probe.compare(i - sep.size(), sep.size(), sep) == 0 &&
                       digits > 0 && digits < kDigits) {
                m_sepAfter[digits] = true;
                i -= sep.size();
            } else {
                m_usable = false;
                break;
            }
        }
        m_usable = m_usable && digits == kDigits && probe[0] != '0';
        if (m_usable)
            m_sep = sep;
    }

    void Append(std::string& out, std::int64_t value) const
    {
        if (!m_usable) {
            out += m_locale.FormatNumber(value);
            return;
        }
        const std::uint64_t magnitude =
            value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
        char digits[24];
        const auto done = std::to_chars(digits, digits + sizeof digits, magnitude);
        const auto count = static_cast<std::size_t>(done.ptr - digits);
        if (value < 0)
            out += '-';
        for (std::size_t k = 0; k < count; ++k) {
            out += digits[k];
            const std::size_t right = count - 1 - k;
            if (right > 0 && m_sepAfter[right])
                out += m_sep;
        }
    }

    void AppendPadded(std::string& out, std::int64_t value, std::size_t width) const
    {
        m_scratch.clear();
        Append(m_scratch, value);
        AppendPaddedText(out, m_scratch, width);
    }

private:
    static constexpr std::size_t kDigits = 19;  // the digits of the largest int64

    const CLocale& m_locale;
    bool m_usable = false;
    std::string m_sep;
    // m_sepAfter[n]: a separator stands before the last n digits.
    std::array<bool, kDigits> m_sepAfter{};
    mutable std::string m_scratch;
};

// The last percentage asked for and its text: the files of a big tape are
// mostly alike, and the locale's decimal formatting is the costly part.
class PercentageMemo {
public:
    const std::string& Get(std::int64_t value, std::int64_t divisor, const CLocale& locale)
    {
        if (!m_valid || value != m_value || divisor != m_divisor) {
            m_text = Percentage(value, divisor, locale);
            m_value = value;
            m_divisor = divisor;
            m_valid = true;
        }
        return m_text;
    }

private:
    bool m_valid = false;
    std::int64_t m_value = 0;
    std::int64_t m_divisor = 0;
    std::string m_text;
};

struct Writer {
    std::string& out;
    const CLocale& locale;
    FastNumbers numbers;
    PercentageMemo overheadShare;
    PercentageMemo sizeShare;
    EReportTarget target;

    Writer(std::string& text, const CLocale& loc, EReportTarget to) : out(text), locale(loc), numbers(loc), target(to) {}

    // Label text, as stored for the window (without a copy: a tape can have
    // a million labeled files), shown for a terminal.
    void Label(const std::string& text, std::size_t width)
    {
        if (target == EReportTarget::Window)
            AppendPaddedText(out, text, width);
        else
            AppendPaddedText(out, ReportLabelText(text, target), width);
    }

    void Number(std::int64_t value, std::size_t width = 17) { numbers.AppendPadded(out, value, width); }

    void OverheadLines(const Figures& f)
    {
        const std::int64_t overhead = f.totalBytes - f.dataBytes;
        out += "    Overhead Amount:      ";
        Number(overhead);
        out += "  (";
        AppendPaddedText(out, overheadShare.Get(overhead, f.totalBytes, locale), 6);
        out += "%)\r\n    Total File Size:      ";
        Number(f.totalBytes);
        out += "  (";
        AppendPaddedText(out, sizeShare.Get(f.totalBytes, f.blockBytes, locale), 6);
        out += "%)\r\n";
    }

    void FileSectionHeading(std::int32_t n, const CFileStats& stats, const CFileStats& previous)
    {
        out += "  Physical File ";
        numbers.Append(out, n);
        out += "\r\n\r\n";
        if (!stats.m_strLabel1.empty() || !stats.m_strLabel2.empty()) {
            out += "    ";
            Label(stats.m_strLabel1, 0);
            out += "\r\n    ";
            Label(stats.m_strLabel2, 0);
            out += "\r\n\r\n";
            return;
        }
        if (!StartsWith(previous.m_strLabel1, "HDR1"))
            return;
        out += "    File Id:              ";
        Label(Trim(Mid(previous.m_strLabel1, 4, 17)), 17);
        out += "\r\n";
        if (StartsWith(previous.m_strLabel2, "HDR2")) {
            out += "    Job Name:             ";
            Label(Trim(Mid(previous.m_strLabel2, 17, 8)), 17);
            out += "\r\n    Step Name:            ";
            Label(Trim(Mid(previous.m_strLabel2, 26, 8)), 17);
            out += "\r\n";
        }
        out += "\r\n";
    }

    void FileSection(std::int32_t n, const CFileStats& stats, const CFileStats& previous)
    {
        Figures f;
        f.Add(stats);
        FileSectionHeading(n, stats, previous);
        out += "    Chunk count:          ";
        Number(f.chunks);
        out += "\r\n    Uncompressed Size:    ";
        Number(f.blockBytes);
        out += "\r\n    Compressed Size:      ";
        Number(f.dataBytes);
        out += "\r\n";
        OverheadLines(f);
        out += "\r\n";
    }
};

// A file that is nothing but its tapemark, such as the empty file between the
// two tapemarks that end a tape.
bool IsTapeMarkOnly(const CFileStats& stats, std::size_t hdrSize)
{
    return stats.m_strLabel1.empty() && stats.m_strLabel2.empty() && stats.m_nDataBytes == 0 &&
           stats.m_nChunks == 0 && stats.m_nBlockBytes == 0 &&
           stats.m_nTotalBytes == static_cast<std::int64_t>(hdrSize);
}

std::string FileCountText(std::int64_t labeled, std::int32_t printed, bool damaged, const CLocale& locale)
{
    if (labeled == 0)
        return locale.FormatNumber(printed);
    if (printed == 3 * labeled)
        return locale.FormatNumber(labeled);
    if (damaged)
        return StringPrintf("%lld", static_cast<long long>(labeled));
    return StringPrintf("%lld+%lld", static_cast<long long>(labeled), static_cast<long long>(printed - 3 * labeled));
}

// A report of many megabytes is written once from start to end; in 2 MiB
// pages that costs a few hundred page faults instead of one per 4 KiB.
void AdviseHugePages(std::string& text)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + text.capacity()) & ~(kHugePage - 1);
    if (first < last)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // only a hint
}

}  // namespace

namespace {

// The report; with flush, every megabyte or so of it goes there as it is
// made, at the end of a file's section, and the rest is given back.
std::string BuildTapeSummary(const COrdavisDoc& doc, const CBlockListing& listing, const CLocale& locale,
                             EReportTarget target, const CSummaryPieceSink* flush)
{
    const bool damaged = doc.HasErrors();
    const std::string compression = TapeCompressionName(doc);
    const CTapeFormat& format = doc.GetTapeFormat();
    const std::string formatText = !format.compressedBlocks ? std::string(format.name)
                                   : compression.empty()    ? std::string("uncompressed")
                                                            : compression + " compressed";
    const std::string path = ReportNameText(doc.GetPathName(), target);
    const std::string serial = ReportLabelText(VolumeSerial(doc), target);

    std::string text = StringPrintf("Tape Summary for %s%s file%c%s\"%s\"...", damaged ? "damaged " : "",
                                    formatText.c_str(), ':', path.size() <= 40 ? " " : "\r\n\r\n  ", path.c_str());
    // Cancel stopped the listing: the figures describe the blocks read, not
    // the whole tape, and the report says so before any of them.
    if (listing.WasCancelled())
        text += "\r\n\r\nShown in part: the reading was cancelled, and the figures below count only the blocks "
                "read.";
    std::string separator = "  " + std::string(80, '-');
    if (!doc.GetVolumeLabel().empty()) {
        text += StringPrintf("\r\n\r\nStandard Labeled Volume: \"%s\"\r\n\r\n  %s", serial.c_str(),
                             ReportLabelText(doc.GetVolumeLabel(), target).c_str());
        separator += std::string(9, '-');
    }
    text += "\r\n\r\n" + separator + "\r\n\r\n";

    // A file's section is about 280 bytes; room for them all at once keeps
    // a tape of a million files from copying its report as it grows. Only
    // files with data chunks get one (each file but the last is closed by a
    // tapemark chunk): twenty million tapemarks need no room at all.
    const std::int64_t files = std::max(0, doc.GetFileCount());
    const std::int64_t sections =
        std::min(files, std::max<std::int64_t>(0, std::int64_t{doc.GetChunkCount()} - (files - 1)) + 2);
    constexpr std::size_t kPiece = 1 << 20;
    if (flush) {
        text.reserve(kPiece + 4096);
    } else {
        text.reserve(text.size() + 300 * static_cast<std::size_t>(sections) + 1024);
        AdviseHugePages(text);
    }
    Writer writer(text, locale, target);
    Figures totals;
    CFileStats previous;
    std::int32_t printed = 0;
    for (std::int32_t i = 0; i < doc.GetFileCount(); ++i) {
        CFileStats stats = *doc.GetFileStats(i);
        totals.Add(stats);
        if (!IsTapeMarkOnly(stats, doc.GetHdrSize()))
            writer.FileSection(++printed, stats, previous);
        previous = std::move(stats);
        if (flush && text.size() >= kPiece) {
            (*flush)(text);
            text.clear();
        }
    }

    const std::string totalsHeading =
        serial.empty()
            ? std::string("  ---------------------------- Volume Totals --------------------------------------------")
            : StringPrintf("  ------------------------- Volume \"%s\" Totals ----------------------------------------",
                           serial.c_str());
    const auto labeled = static_cast<std::int64_t>(listing.LabeledFiles().Size());
    const std::string countText = FileCountText(labeled, printed, damaged, locale);
    const std::string suffix = compression.empty() ? std::string() : "  ( " + compression + " )";
    text += StringPrintf("\r\n%s\r\n\r\n%s%17s\r\n    Total Chunks:         %17s\r\n    Uncompressed Size:    %17s\r\n"
                         "    Compressed Size:      %17s%s\r\n",
                         totalsHeading.c_str(),
                         labeled != 0 ? "    Total Logical Files:  " : "    Total Physical Files: ", countText.c_str(),
                         locale.FormatNumber(totals.chunks).c_str(), locale.FormatNumber(totals.blockBytes).c_str(),
                         locale.FormatNumber(totals.dataBytes).c_str(), suffix.c_str());
    writer.OverheadLines(totals);
    return text;
}

}  // namespace

std::string TapeSummaryText(const COrdavisDoc& doc, const CBlockListing& listing, const CLocale& locale,
                            EReportTarget target)
{
    return BuildTapeSummary(doc, listing, locale, target, nullptr);
}

void WriteTapeSummary(const COrdavisDoc& doc, const CBlockListing& listing, const CLocale& locale,
                      EReportTarget target, const CSummaryPieceSink& put)
{
    put(BuildTapeSummary(doc, listing, locale, target, &put));
}

std::string TapeSummaryTitle(const COrdavisDoc& doc)
{
    const std::string serial = VolumeSerial(doc);
    const char* damaged = doc.HasErrors() ? "             ** DAMAGED! **" : "";
    if (serial.empty())
        return StringPrintf(" File \"%s\" Summary%s", GetFileNameAndExt(doc.GetPathName()).c_str(), damaged);
    return StringPrintf(" Volume \"%s\" Summary%s", serial.c_str(), damaged);
}
