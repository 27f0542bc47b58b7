/*
 * Implements the window-free progress state: it stores the range and position, latches Cancel
 * until one poll reads it, and turns a position into percentage text.
 */
#include "tape/doc/Progress.h"

#include <cstdio>

void CProgressState::SetBounds(int low, int high)
{
    m_nRangeLow = low;
    m_nRangeHigh = high;
}

int CProgressState::SetPosition(int pos)
{
    const int previous = m_nPos;
    m_nPos = pos;
    return previous;
}

int CProgressState::PollCancel()
{
    const int pressed = m_bCancelPressed;
    m_bCancelPressed = 0;
    return pressed;
}

int CProgressState::ProgressPercent(int pos, int low, int high)
{
    if (high == low)
        return 0;
    // For example, pos 150 in the range 0 to 100 gives 150, which is shown as 50; pos
    // 2,000,000,000 in the range 0 to 2,000,000,000 gives 100 without overflowing 32 bits.
    const std::int64_t p = (static_cast<std::int64_t>(pos) - low) * 100 / (static_cast<std::int64_t>(high) - low);
    // Only a finished job shows 100; the remainder keeps the dividend's sign.
    return static_cast<int>(p == 100 ? p : p % 100);
}

std::string CProgressState::FormatPercent(int percent)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d%c", percent, '%');
    return text;
}
