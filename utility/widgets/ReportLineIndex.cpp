/*
 * Indexes a text by the offsets of its line starts and serves lines as views into the one string.
 * Each line is decoded on its own: as UTF-8 when the whole line is valid UTF-8, otherwise byte by
 * byte through the CodePageTable(kCodePage1252) table. CReportPos columns count decoded UTF-16
 * units. The range extractors first pass both ends through Order, which clamps them to the text
 * and puts them in order. CReportViewMetrics turns pixels into line counts and positions.
 */
#include "utility/widgets/ReportLineIndex.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "utility/CodePage.h"

namespace {

// The length of the valid UTF-8 sequence at p (1 to 4), or 0 if there is
// none: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t Utf8Sequence(const unsigned char* p, std::size_t left, char32_t* cp)
{
    const unsigned char b = p[0];
    if (b < 0x80) {
        *cp = b;
        return 1;
    }
    std::size_t n = 0;
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        *cp = b & 0x1F;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        *cp = b & 0x0F;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        *cp = b & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        *cp = (*cp << 6) | (p[i] & 0x3F);
    }
    // This rejects overlong forms, e.g. C0 80 decodes to 0, below the 0x80 minimum. It also
    // rejects surrogates such as ED A0 80, which decodes to 0xD800.
    if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF))
        return 0;
    return n;
}

bool DecodeUtf8(std::string_view bytes, std::u16string* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        const std::size_t n = Utf8Sequence(p + i, bytes.size() - i, &cp);
        // Decoding stops at the first invalid sequence and leaves what was already appended;
        // Decode clears it.
        if (n == 0)
            return false;
        // For example, U+1F600 leaves 0xF600, which gives the units 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return true;
}

}  // namespace

CReportLineIndex::CReportLineIndex(std::string text) : m_text(std::move(text))
{
    // Offsets are kept in 32 bits while the whole text fits. Start reads whichever table is in
    // use.
    const bool narrow = m_text.size() <= std::numeric_limits<std::uint32_t>::max();
    // One pass with memchr; the table is reserved from a count of line ends
    // first so that a text of millions of lines does not regrow it.
    const char* const begin = m_text.data();
    const char* const end = begin + m_text.size();
    // n line feeds make n + 1 lines. A text ending in a line feed gets an empty last line, because
    // memchr then searches zero bytes.
    std::size_t count = 1;
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr; ++p)
        ++count;
    if (narrow)
        m_starts.reserve(count);
    else
        m_wideStarts.reserve(count);
    const char* lineStart = begin;
    for (;;) {
        if (narrow)
            m_starts.push_back(static_cast<std::uint32_t>(lineStart - begin));
        else
            m_wideStarts.push_back(static_cast<std::uint64_t>(lineStart - begin));
        const auto* newline = static_cast<const char*>(std::memchr(lineStart, '\n', static_cast<std::size_t>(end - lineStart)));
        const char* contentEnd = newline != nullptr ? newline : end;
        // Only a carriage return right before a line feed belongs to the line end, matching
        // ContentEnd. m_longest counts bytes, not decoded characters.
        if (newline != nullptr && contentEnd > lineStart && contentEnd[-1] == '\r')
            --contentEnd;
        m_longest = std::max(m_longest, static_cast<std::size_t>(contentEnd - lineStart));
        if (newline == nullptr)
            break;
        lineStart = newline + 1;
    }
}

std::size_t CReportLineIndex::Start(std::size_t line) const
{
    return m_wideStarts.empty() ? m_starts[line] : static_cast<std::size_t>(m_wideStarts[line]);
}

std::size_t CReportLineIndex::ContentEnd(std::size_t line) const
{
    if (line + 1 >= LineCount())
        return m_text.size();
    std::size_t end = Start(line + 1) - 1;  // the "\n"
    if (end > Start(line) && m_text[end - 1] == '\r')
        --end;
    return end;
}

std::string_view CReportLineIndex::LineBytes(std::size_t line) const
{
    if (line >= LineCount())
        return {};
    const std::size_t start = Start(line);
    return std::string_view(m_text).substr(start, ContentEnd(line) - start);
}

std::string_view CReportLineIndex::LineEnd(std::size_t line) const
{
    if (line + 1 >= LineCount())
        return {};
    const std::size_t end = ContentEnd(line);
    return std::string_view(m_text).substr(end, Start(line + 1) - end);
}

std::u16string CReportLineIndex::Decode(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    if (DecodeUtf8(bytes, &out))
        return out;
    // A line that is not valid UTF-8 as a whole is decoded entirely through the table, one unit
    // per byte, so no line mixes the two decodings.
    out.clear();
    const auto& table = CodePageTable(kCodePage1252);
    for (const char c : bytes)
        out.push_back(table[static_cast<unsigned char>(c)]);
    return out;
}

std::u16string CReportLineIndex::LineText(std::size_t line) const { return Decode(LineBytes(line)); }

CReportPos CReportLineIndex::End() const
{
    if (LineCount() == 0)
        return {};
    const std::size_t last = LineCount() - 1;
    // The end column is the decoded length of the last line, so that line is decoded here, as it
    // is in every Clamp.
    return {last, LineText(last).size()};
}

CReportPos CReportLineIndex::Clamp(CReportPos pos) const
{
    if (LineCount() == 0)
        return {};
    if (pos.line >= LineCount())
        return End();
    // A column past the line's end is pulled back to the line's decoded length.
    pos.column = std::min(pos.column, LineText(pos.line).size());
    return pos;
}

void CReportLineIndex::Order(CReportPos& from, CReportPos& to) const
{
    from = Clamp(from);
    to = Clamp(to);
    if (to < from)
        std::swap(from, to);
}

std::u16string CReportLineIndex::TextBetween(CReportPos from, CReportPos to) const
{
    Order(from, to);
    std::u16string text;
    if (from == to)
        return text;
    // Byte counts, endings included, bound the UTF-16 units of the range, since decoding never
    // yields more units than bytes.
    std::size_t bytes = 0;
    for (std::size_t line = from.line; line <= to.line; ++line)
        bytes += LineBytes(line).size() + LineEnd(line).size();
    text.reserve(bytes);
    for (std::size_t line = from.line; line <= to.line; ++line) {
        const std::u16string decoded = LineText(line);
        const std::size_t first = line == from.line ? from.column : 0;
        const std::size_t last = line == to.line ? to.column : decoded.size();
        text.append(decoded, first, last - first);
        if (line != to.line) {
            for (const char c : LineEnd(line))
                text.push_back(static_cast<char16_t>(c));
        }
    }
    return text;
}

namespace {

bool IsAscii(std::string_view bytes)
{
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

void AppendUtf8(std::string& out, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate followed by another unit is joined with it. For example, D83D DE00
        // becomes U+1F600, written as F0 9F 98 80.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

}  // namespace

std::size_t CReportLineIndex::Utf8SizeHint(CReportPos from, CReportPos to) const
{
    Order(from, to);
    // This is a size to reserve, not a bound. Table-decoded bytes above 0x7F take two or three
    // bytes in UTF-8, and the columns inside the end lines are ignored.
    return from == to ? 0 : Start(to.line) + LineBytes(to.line).size() - Start(from.line);
}

void CReportLineIndex::Utf8Pieces(CReportPos from, CReportPos to,
                                  const std::function<void(std::string_view)>& piece) const
{
    Order(from, to);
    if (from == to)
        return;
    // A part of a line, or a line that is not ASCII, goes through its
    // decoded characters; a run of whole ASCII lines goes as it is.
    std::string part;
    for (std::size_t line = from.line; line <= to.line;) {
        // The last line is never whole, because its ending is left out and to.column may cut it.
        // The first line is whole only from column 0.
        const bool whole = (line != from.line || from.column == 0) && line != to.line;
        if (whole && IsAscii(LineBytes(line))) {
            std::size_t end = line + 1;
            while (end < to.line && IsAscii(LineBytes(end)))
                ++end;
            // Lines line..end-1 with their line ends, in one piece.
            piece(std::string_view(m_text).substr(Start(line), Start(end) - Start(line)));
            line = end;
            continue;
        }
        const std::u16string decoded = LineText(line);
        const std::size_t first = line == from.line ? from.column : 0;
        const std::size_t last = line == to.line ? to.column : decoded.size();
        part.clear();
        AppendUtf8(part, std::u16string_view(decoded).substr(first, last - first));
        if (line != to.line)
            part += LineEnd(line);
        // The view passed refers to part, which is reused for the next line, so piece must copy
        // whatever it keeps.
        piece(part);
        ++line;
    }
}

std::string CReportLineIndex::Utf8Between(CReportPos from, CReportPos to) const
{
    std::string out;
    out.reserve(Utf8SizeHint(from, to));
    Utf8Pieces(from, to, [&out](std::string_view piece) { out += piece; });
    return out;
}

int CReportViewMetrics::FullLines(int height) const { return std::max(1, height / std::max(1, lineHeight)); }

int CReportViewMetrics::TouchedLines(int height) const
{
    const int h = std::max(1, lineHeight);
    // This counts partly shown lines too: a height of 50 at 16 a line gives 4 here and 3 from
    // FullLines. A zero line height is read as 1.
    return std::max(1, (std::max(0, height) + h - 1) / h);
}

CReportPos CReportViewMetrics::PosAt(double x, int y, std::size_t firstLine, int xScroll) const
{
    const int h = std::max(1, lineHeight);
    const double w = std::max(1.0, charWidth);
    // Above the view counts as its first line, left of the text as column 0.
    const long long row = y < 0 ? -1 : y / h;
    CReportPos pos;
    if (row < 0)
        pos.line = firstLine > 0 ? firstLine - 1 : 0;
    else
        pos.line = firstLine + static_cast<std::size_t>(row);
    const double px = x + xScroll;
    // The column is rounded to the nearer character boundary: at 8 pixels a character, x 13 gives
    // column 2 and x 11 gives column 1. The column is not limited to the line's length here.
    pos.column = px <= 0 ? 0 : static_cast<std::size_t>(px / w + 0.5);
    return pos;
}
