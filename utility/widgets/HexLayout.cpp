/*
 * Cell arithmetic of the hex dump: the constructor brings its inputs into range, so no later
 * division needs a check. CellOfPos and HexColumn turn byte positions into cells for painting and
 * the caret. HitTest turns cells back into positions, and splits the two areas at the middle of
 * the gap between them.
 */
#include "utility/widgets/HexLayout.h"

#include <algorithm>

CHexLayout::CHexLayout(std::int64_t length, int bytesPerLine, int bytesPerGroup, bool showHex)
    : m_length(std::max<std::int64_t>(length, 0)),
      m_bytesPerLine(std::clamp(bytesPerLine, 1, kMaxBytesPerLine)),
      m_bytesPerGroup(std::clamp(bytesPerGroup, 1, m_bytesPerLine)),
      m_showHex(showHex)
{
}

int CHexLayout::FitBytesPerLine(int columns, int bytesPerGroup)
{
    const int group = std::clamp(bytesPerGroup, 1, kMaxBytesPerLine);
    // A line of g groups takes offset + g * (3 * group + 1) - 1 + gap cells:
    // each byte two hex digits and one text character, a blank per group.
    const int fixed = kOffsetDigits + kOffsetGap + kAreaGap - 1;
    const int perGroup = 3 * group + 1;
    // A line of b bytes in g groups takes 11 + 3b + g cells. For example, 80 columns with groups
    // of 4 give (80 - 11) / 13 = 5 groups: 20 bytes in 76 cells.
    int groups = (columns - fixed) / perGroup;
    groups = std::clamp(groups, 1, std::max(1, kMaxBytesPerLine / group));
    return groups * group;
}

std::int64_t CHexLayout::LineCount() const
{
    if (m_length == 0)
        return 1;
    return (m_length + m_bytesPerLine - 1) / m_bytesPerLine;
}

int CHexLayout::BytesOnLine(std::int64_t line) const
{
    if (line < 0)
        return 0;
    const std::int64_t left = m_length - LineStart(line);
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, m_bytesPerLine));
}

CHexCell CHexLayout::CellOfPos(std::int64_t pos) const
{
    pos = std::clamp<std::int64_t>(pos, 0, m_length);
    // For example, with a length of 32 at 16 bytes a line, the end is {1, 16}, not {2, 0}, which
    // would be a line LineCount does not count.
    if (pos == m_length && m_length > 0 && m_length % m_bytesPerLine == 0)
        return {m_length / m_bytesPerLine - 1, m_bytesPerLine};
    return {pos / m_bytesPerLine, static_cast<int>(pos % m_bytesPerLine)};
}

int CHexLayout::HexWidth() const
{
    if (!m_showHex)
        return 0;
    const int groups = (m_bytesPerLine + m_bytesPerGroup - 1) / m_bytesPerGroup;
    return 2 * m_bytesPerLine + groups - 1;
}

int CHexLayout::HexColumn(int index) const
{
    // Without this, a byte count that ends a group would add that group's blank. At 16 bytes in
    // groups of 4, the result would be 46 instead of 45.
    if (index > 0 && index == m_bytesPerLine)
        return HexColumn(index - 1) + 2;
    return HexStart() + 2 * index + index / m_bytesPerGroup;
}

int CHexLayout::TextStart() const
{
    return m_showHex ? HexStart() + HexWidth() + kAreaGap : HexStart();
}

int CHexLayout::HexIndexAt(double rel) const
{
    if (rel <= 0)
        return 0;
    const int groupCells = 2 * m_bytesPerGroup + 1;
    const int group = static_cast<int>(rel / groupCells);
    const double within = rel - static_cast<double>(group) * groupCells;
    // For example, groups of 4 take 9 cells: rel 8.5 falls on the blank and gives byte 4, while
    // rel 5.3 gives byte 2.
    if (within >= 2 * m_bytesPerGroup)  // the blank after a group
        return (group + 1) * m_bytesPerGroup;
    return group * m_bytesPerGroup + static_cast<int>(within / 2.0);
}

CHexHit CHexLayout::HitTest(double column, std::int64_t line) const
{
    CHexHit hit;
    const std::int64_t lastLine = LineCount() - 1;
    if (line < 0)
        return {0, !m_showHex || column >= TextStart() - kAreaGap / 2.0 ? EHexArea::Text : EHexArea::Hex};
    if (line > lastLine)
        return {m_length, !m_showHex || column >= TextStart() - kAreaGap / 2.0 ? EHexArea::Text : EHexArea::Hex};

    int index = 0;
    if (m_showHex && column < TextStart() - kAreaGap / 2.0) {
        hit.area = EHexArea::Hex;
        index = HexIndexAt(column - HexStart());
    } else {
        hit.area = EHexArea::Text;
        const double rel = column - TextStart();
        index = rel <= 0 ? 0 : static_cast<int>(rel);
    }
    index = std::clamp(index, 0, BytesOnLine(line));
    hit.pos = LineStart(line) + index;
    return hit;
}
