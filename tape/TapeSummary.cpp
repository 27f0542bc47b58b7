/*
 * Builds a tape's summary report and its title from the document's per-file statistics and labels.
 * TapeSummaryText writes a heading, then one section for each physical file that is more than a
 * bare tapemark, and adds every file's figures into the volume totals that close the report. Each
 * section heading may take label text from the file before it. Numbers go through the locale's
 * formatting, and lines end in CR LF.
 */
#include "tape/TapeSummary.h"

#include <cstdint>

#include "tape/BlockListing.h"
#include "tape/OrdavisDoc.h"
#include "tape/StringPrintf.h"
#include "utility/SplitPath.h"

namespace {

// A piece of a label text by offset and length, clamped to the text as a
// CString's Mid would be.
std::string Mid(const std::string& text, std::size_t offset, std::size_t length)
{
    // An offset past the end gives an empty text, and a length running past the end is cut to what
    // remains: Mid("VOL1AB", 4, 6) gives "AB".
    return offset < text.size() ? text.substr(offset, length) : std::string();
}

std::string Trim(const std::string& text)
{
    static const char* const kBlanks = " \t\r\n\v\f";
    // A text of nothing but blanks comes back empty.
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// rfind starting at position 0 can only match there, so this tests the start without searching the
// rest of the text.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string CompressionName(const COrdavisDoc& doc)
{
    // Two bits of the second flags and two of the first form one key for the compression kinds the
    // image used. 0x00 means none was seen, and any key naming more than one kind, such as 0x41 or
    // 0x03, reads "mixed".
    switch ((doc.m_nFlags2Seen & 0xC0) | (doc.m_nFlags1Seen & 0x03)) {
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

// Six characters from offset 4 of the volume label. The result is empty when there is no volume
// label or it is shorter than five characters.
std::string VolumeSerial(const COrdavisDoc& doc) { return Mid(doc.m_strVolLabel, 4, 6); }

// value / divisor x 100 with two decimals; a divisor of 0 (an empty file, a
// file whose listing was cancelled) has no percentage to show.
std::string Percentage(std::int64_t value, std::int64_t divisor, const CLocale& locale)
{
    if (divisor == 0)
        return "n/a";
    return locale.FormatNumber(static_cast<double>(value) / static_cast<double>(divisor) * 100.0, -1);
}

// Byte and chunk sums: one instance holds a single file for its section, another holds the whole
// volume for the totals.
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

std::string OverheadLines(const Figures& f, const CLocale& locale)
{
    // Overhead is all of the file that is not data bytes, shown as a share of the total. The total
    // is shown against the block bytes, so a total of 1,200 over 1,000 block bytes shows 120.
    const std::int64_t overhead = f.totalBytes - f.dataBytes;
    return StringPrintf("    Overhead Amount:      %17s  (%6s%%)\r\n    Total File Size:      %17s  (%6s%%)\r\n",
                        locale.FormatNumber(overhead).c_str(), Percentage(overhead, f.totalBytes, locale).c_str(),
                        locale.FormatNumber(f.totalBytes).c_str(),
                        Percentage(f.totalBytes, f.blockBytes, locale).c_str());
}

std::string FileSectionHeading(std::int32_t n, const CFileStats& stats, const CFileStats& previous,
                               const CLocale& locale)
{
    const std::string number = locale.FormatNumber(n);
    // A file with labels of its own prints them as they are.
    if (!stats.m_strLabel1.empty() || !stats.m_strLabel2.empty())
        return StringPrintf("  Physical File %s\r\n\r\n    %s\r\n    %s\r\n\r\n", number.c_str(),
                            stats.m_strLabel1.c_str(), stats.m_strLabel2.c_str());
    // Otherwise the preceding file's labels are read. An HDR1 gives the file id from the 17
    // characters after offset 4, and an HDR2 also gives the job and step names at offsets 17 and
    // 26, 8 characters each, all trimmed. Without HDR1 only the number is shown.
    if (!StartsWith(previous.m_strLabel1, "HDR1"))
        return StringPrintf("  Physical File %s\r\n\r\n", number.c_str());
    const std::string fileId = Trim(Mid(previous.m_strLabel1, 4, 17));
    if (!StartsWith(previous.m_strLabel2, "HDR2"))
        return StringPrintf("  Physical File %s\r\n\r\n    File Id:              %17s\r\n\r\n", number.c_str(),
                            fileId.c_str());
    const std::string jobName = Trim(Mid(previous.m_strLabel2, 17, 8));
    const std::string stepName = Trim(Mid(previous.m_strLabel2, 26, 8));
    return StringPrintf(
        "  Physical File %s\r\n\r\n    File Id:              %17s\r\n    Job Name:             %17s\r\n"
        "    Step Name:            %17s\r\n\r\n",
        number.c_str(), fileId.c_str(), jobName.c_str(), stepName.c_str());
}

std::string FileSection(std::int32_t n, const CFileStats& stats, const CFileStats& previous, const CLocale& locale)
{
    Figures f;
    f.Add(stats);
    return FileSectionHeading(n, stats, previous, locale) +
           StringPrintf("    Chunk count:          %17s\r\n    Uncompressed Size:    %17s\r\n"
                        "    Compressed Size:      %17s\r\n",
                        locale.FormatNumber(f.chunks).c_str(), locale.FormatNumber(f.blockBytes).c_str(),
                        locale.FormatNumber(f.dataBytes).c_str()) +
           OverheadLines(f, locale) + "\r\n";
}

// A file that is nothing but its tapemark, such as the empty file between the
// two tapemarks that end a tape.
bool IsTapeMarkOnly(const CFileStats& stats, std::size_t hdrSize)
{
    // A file counts as a bare tapemark only when it has no labels, data, chunks or block bytes,
    // and its total is exactly one header. Such files get no section and no number, but their
    // bytes still go into the totals.
    return stats.m_strLabel1.empty() && stats.m_strLabel2.empty() && stats.m_nDataBytes == 0 &&
           stats.m_nChunks == 0 && stats.m_nBlockBytes == 0 &&
           stats.m_nTotalBytes == static_cast<std::int64_t>(hdrSize);
}

std::string FileCountText(std::int64_t labeled, std::int32_t printed, bool damaged, const CLocale& locale)
{
    // An unlabeled tape shows its physical count. If every labeled file shows as exactly three
    // printed files, only the labeled count appears. Otherwise the extra files are added after a
    // plus: 2 labeled with 7 printed gives "2+1". A damaged tape shows the labeled count alone.
    if (labeled == 0)
        return locale.FormatNumber(printed);
    if (printed == 3 * labeled)
        return locale.FormatNumber(labeled);
    if (damaged)
        return StringPrintf("%lld", static_cast<long long>(labeled));
    return StringPrintf("%lld+%lld", static_cast<long long>(labeled), static_cast<long long>(printed - 3 * labeled));
}

}  // namespace

std::string TapeSummaryText(const COrdavisDoc& doc, const CBlockListing& listing, const CLocale& locale)
{
    // A damaged image marks the heading, and it also keeps stray files out of the count line.
    const bool damaged = doc.HasErrors();
    const std::string compression = CompressionName(doc);
    const std::string formatText = doc.IsFakeTape()      ? std::string("Flex FakeTape")
                                   : compression.empty() ? std::string("uncompressed")
                                                         : compression + " compressed";
    const std::string& path = doc.GetPathName();
    const std::string serial = VolumeSerial(doc);

    // A path longer than 40 characters goes on its own line, after a blank line, indented.
    std::string text = StringPrintf("Tape Summary for %s%s file%c%s\"%s\"...", damaged ? "damaged " : "",
                                    formatText.c_str(), ':', path.size() <= 40 ? " " : "\r\n\r\n  ", path.c_str());
    // The separator is 82 characters, or 91 when the volume label line is printed above it.
    std::string separator = "  " + std::string(80, '-');
    if (!doc.m_strVolLabel.empty()) {
        text += StringPrintf("\r\n\r\nStandard Labeled Volume: \"%s\"\r\n\r\n  %s", serial.c_str(),
                             doc.m_strVolLabel.c_str());
        separator += std::string(9, '-');
    }
    text += "\r\n\r\n" + separator + "\r\n\r\n";

    Figures totals;
    CFileStats previous;
    std::int32_t printed = 0;
    for (std::int32_t i = 0; i < doc.GetFileCount(); ++i) {
        const CFileStats& stats = *doc.GetFileStats(i);
        totals.Add(stats);
        if (!IsTapeMarkOnly(stats, doc.GetHdrSize()))
            text += FileSection(++printed, stats, previous, locale);
        // previous is updated after every file, bare tapemarks included, so a heading reads the
        // labels of the file just before it in the image.
        previous = stats;
    }

    const std::string totalsHeading =
        serial.empty()
            ? std::string("  ---------------------------- Volume Totals --------------------------------------------")
            : StringPrintf("  ------------------------- Volume \"%s\" Totals ----------------------------------------",
                           serial.c_str());
    // When the listing finds labeled files, the count line speaks of logical files rather than
    // physical ones.
    const auto labeled = static_cast<std::int64_t>(listing.LabeledFiles().Size());
    const std::string countText = FileCountText(labeled, printed, damaged, locale);
    const std::string suffix = compression.empty() ? std::string() : "  ( " + compression + " )";
    text += StringPrintf("\r\n%s\r\n\r\n%s%17s\r\n    Total Chunks:         %17s\r\n    Uncompressed Size:    %17s\r\n"
                         "    Compressed Size:      %17s%s\r\n",
                         totalsHeading.c_str(),
                         labeled != 0 ? "    Total Logical Files:  " : "    Total Physical Files: ", countText.c_str(),
                         locale.FormatNumber(totals.chunks).c_str(), locale.FormatNumber(totals.blockBytes).c_str(),
                         locale.FormatNumber(totals.dataBytes).c_str(), suffix.c_str());
    text += OverheadLines(totals, locale);
    return text;
}

std::string TapeSummaryTitle(const COrdavisDoc& doc)
{
    const std::string serial = VolumeSerial(doc);
    // The title names the volume serial when there is one, and otherwise the image's file name; a
    // damaged image adds the marker after either.
    const char* damaged = doc.HasErrors() ? "             ** DAMAGED! **" : "";
    if (serial.empty())
        return StringPrintf(" File \"%s\" Summary%s", GetFileNameAndExt(doc.GetPathName()).c_str(), damaged);
    return StringPrintf(" Volume \"%s\" Summary%s", serial.c_str(), damaged);
}
