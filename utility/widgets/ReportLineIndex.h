#pragma once
// The lines of a report text, found in one pass over its bytes: where each
// line starts, how long it is without its line end, and the text of a line or
// of a stretch between two positions decoded only when asked. Lines end with
// "\r\n" (a lone "\n" ends one too); the text after the last line end is a
// line of its own, empty when the text ends with a line end. A line is UTF-8
// where it decodes as such (paths), else Windows-1252.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A place in the text: a line and a character column in its decoded text.
struct CReportPos {
    std::size_t line = 0;
    std::size_t column = 0;

    friend auto operator<=>(const CReportPos&, const CReportPos&) = default;
    friend bool operator==(const CReportPos&, const CReportPos&) = default;
};

class CReportLineIndex {
public:
    CReportLineIndex() = default;
    explicit CReportLineIndex(std::string text);
    CReportLineIndex(const CReportLineIndex&) = delete;
    CReportLineIndex& operator=(const CReportLineIndex&) = delete;
    CReportLineIndex(CReportLineIndex&&) = default;
    CReportLineIndex& operator=(CReportLineIndex&&) = default;

    [[nodiscard]] const std::string& Bytes() const { return m_text; }
    [[nodiscard]] std::size_t LineCount() const { return m_wideStarts.empty() ? m_starts.size() : m_wideStarts.size(); }
    // The bytes of a line without its line end; past the last line, nothing.
    [[nodiscard]] std::string_view LineBytes(std::size_t line) const;
    // The line end after a line: "\r\n", "\n" or nothing for the last one.
    [[nodiscard]] std::string_view LineEnd(std::size_t line) const;
    // The most bytes of any line (its end not counted): an upper bound of
    // the characters any line shows.
    [[nodiscard]] std::size_t LongestLine() const { return m_longest; }

    [[nodiscard]] std::u16string LineText(std::size_t line) const;
    // The text from one position to the other (either order) with the
    // report's own line ends between lines; positions outside the text are
    // pulled into it.
    [[nodiscard]] std::u16string TextBetween(CReportPos from, CReportPos to) const;
    // The same text in UTF-8, for the clipboard. Whole lines that are plain
    // ASCII (nearly all of a report) are copied as they are, so that a
    // report of hundreds of megabytes is ready in a moment and takes its own
    // size once, not twice in UTF-16.
    [[nodiscard]] std::string Utf8Between(CReportPos from, CReportPos to) const;
    // The same bytes handed to piece in order, for a caller that builds its
    // own buffer (the clipboard's) without a copy of the whole on the way.
    void Utf8Pieces(CReportPos from, CReportPos to, const std::function<void(std::string_view)>& piece) const;
    // The bytes of the lines the two positions span: the size of the UTF-8
    // text between them give or take a line's bytes and the characters that
    // take more bytes in UTF-8 than in the report.
    [[nodiscard]] std::size_t Utf8SizeHint(CReportPos from, CReportPos to) const;
    // The position after the last character of the text.
    [[nodiscard]] CReportPos End() const;
    // A position pulled into the text: an existing line and a column
    // within its characters.
    [[nodiscard]] CReportPos Clamp(CReportPos pos) const;

    // The bytes of a line as characters: UTF-8 if they are valid UTF-8, else
    // Windows-1252.
    [[nodiscard]] static std::u16string Decode(std::string_view bytes);

private:
    std::string m_text;
    // Offsets of the line starts; 32 bits each while the text is under
    // 4 GiB, which every report is, else the wide table.
    std::vector<std::uint32_t> m_starts;
    std::vector<std::uint64_t> m_wideStarts;
    std::size_t m_longest = 0;

    [[nodiscard]] std::size_t Start(std::size_t line) const;
    [[nodiscard]] std::size_t ContentEnd(std::size_t line) const;
    // Both pulled into the text, from before to.
    void Order(CReportPos& from, CReportPos& to) const;
};

// Which lines a view of a given height shows and which line and column lie
// under a point, for a fixed-pitch font: whole lines of whole pixels, first
// line at y 0, characters as wide as the font's advance (fractional where
// the font's is, so that columns stay under the characters drawn).
struct CReportViewMetrics {
    int lineHeight = 1;
    double charWidth = 1;

    // Lines that fit wholly in the height (at least 1).
    [[nodiscard]] int FullLines(int height) const;
    // Lines that touch the height, the last one possibly cut.
    [[nodiscard]] int TouchedLines(int height) const;
    // The position under a point of the view, with the given first line and
    // horizontal scroll in pixels; the column rounds to the nearer character
    // boundary.
    [[nodiscard]] CReportPos PosAt(double x, int y, std::size_t firstLine, int xScroll) const;
};
