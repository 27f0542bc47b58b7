#pragma once
// Where every byte of a hex dump sits, in character cells: the offset column,
// the hex area (two digits a byte, a blank between groups) and the text area
// (one character a byte). Plain arithmetic, no widgets, so that the control's
// painting, hit testing and scrolling can be checked without a display.

#include <cstdint>

enum class EHexArea { Hex = 0, Text = 1 };

// A position between bytes as the caret sees it: the line it is drawn on and
// the byte index within that line (equal to the line's byte count when the
// caret stands after the last byte of the line).
struct CHexCell {
    std::int64_t line = 0;
    int index = 0;
};

struct CHexHit {
    std::int64_t pos = 0;  // byte position 0..length
    EHexArea area = EHexArea::Hex;
};

class CHexLayout {
public:
    static constexpr int kOffsetDigits = 8;
    static constexpr int kOffsetGap = 2;  // blanks after the offset column
    static constexpr int kAreaGap = 2;    // blanks between hex and text area
    static constexpr int kMaxBytesPerLine = 255;  // the format record holds it in a byte

    // Out-of-range values are brought into range: bytes per line 1..255, the
    // group 1..bytes per line, a negative length 0.
    CHexLayout(std::int64_t length, int bytesPerLine, int bytesPerGroup, bool showHex);

    // The widest line, in bytes, that fits in `columns` cells with the hex area
    // shown: a whole number of groups, at least one group, at most 255 bytes.
    [[nodiscard]] static int FitBytesPerLine(int columns, int bytesPerGroup);

    [[nodiscard]] std::int64_t Length() const { return m_length; }
    [[nodiscard]] int BytesPerLine() const { return m_bytesPerLine; }
    [[nodiscard]] int BytesPerGroup() const { return m_bytesPerGroup; }
    [[nodiscard]] bool ShowsHex() const { return m_showHex; }

    // At least one line, so an empty control still has a line for the caret.
    [[nodiscard]] std::int64_t LineCount() const;
    [[nodiscard]] std::int64_t LineStart(std::int64_t line) const { return line * m_bytesPerLine; }
    // Bytes actually on the line (the last line may be short; 0 past the end).
    [[nodiscard]] int BytesOnLine(std::int64_t line) const;

    // Where the caret at byte position pos (0..length) is drawn. The position
    // after the last byte of a full last line stays on that line.
    [[nodiscard]] CHexCell CellOfPos(std::int64_t pos) const;

    [[nodiscard]] int HexStart() const { return kOffsetDigits + kOffsetGap; }
    [[nodiscard]] int HexWidth() const;
    // First cell of byte i of a line in the hex area; i may equal the byte
    // count (the cell just after the last byte's second digit).
    [[nodiscard]] int HexColumn(int index) const;
    [[nodiscard]] int TextStart() const;
    [[nodiscard]] int TextColumn(int index) const { return TextStart() + index; }
    // Cells of a whole line.
    [[nodiscard]] int TotalColumns() const { return TextStart() + m_bytesPerLine; }

    // The position and area under a point given in cells (fractions allowed):
    // the byte whose cell holds the point, either hex digit or its character,
    // so that the byte under the mouse is the byte the caret stands before.
    // Lines and columns outside the dump are clamped to it.
    [[nodiscard]] CHexHit HitTest(double column, std::int64_t line) const;

private:
    [[nodiscard]] int HexIndexAt(double relColumn) const;

    std::int64_t m_length;
    int m_bytesPerLine;
    int m_bytesPerGroup;
    bool m_showHex;
};
