/*
 * Places dialog controls when the dialog is resized, and converts template dialog units to pixels.
 * Each edge moves by a percentage of the change in dialog size. MulDiv does the rounded integer
 * scaling that the conversions share.
 */
#include "dynamicwnd/DynPos.h"

#include <cmath>
#include <cstdlib>

namespace {

// Signed 32-bit product divided by 100; C++ division truncates toward zero.
std::int32_t Share(std::int8_t percent, std::int32_t change)
{
    // Widened to 64 bits before multiplying. For example, 50 percent of a change of 7 gives 3, and
    // of -7 gives -3.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(percent) * change / 100);
}

std::int8_t Rounded(double value)
{
    return static_cast<std::int8_t>(static_cast<int>(value + 0.5));
}

}  // namespace

CDynRect CalcControlRect(const CDynPos& rule, std::int32_t dx, std::int32_t dy)
{
    CDynRect r;
    r.left = rule.initial.left + Share(rule.x1, dx);
    r.right = rule.initial.right + Share(rule.x2, dx);
    r.top = rule.initial.top + Share(rule.y1, dy);
    r.bottom = rule.initial.bottom + Share(rule.y2, dy);
    // A minimum size is kept by moving the right or bottom edge outward, never the left or top.
    if (r.Width() < rule.minimum.cx)
        r.right = r.left + rule.minimum.cx;
    if (r.Height() < rule.minimum.cy)
        r.bottom = r.top + rule.minimum.cy;
    return r;
}

void CodePercent(std::int8_t code, std::int8_t& first, std::int8_t& second)
{
    switch (code) {
    case dynStretch: first = 0; second = 100; break;
    case dynMove: first = 100; second = 100; break;
    case dynCentre: first = 50; second = 50; break;
    default: first = 0; second = 0; break;
    }
}

CDynPercent MapEntryPercent(const CDynamicMapEntry& entry)
{
    CDynPercent p;
    // Mode 1 takes four percentages directly, and mode 2 takes a code for each axis. Modes 3 to 6
    // set one axis and mark the part. Any other mode leaves every percentage at 0.
    switch (entry.mode) {
    case 1: p.x1 = entry.b0; p.y1 = entry.b1; p.x2 = entry.b2; p.y2 = entry.b3; break;
    case 2:
        CodePercent(entry.b0, p.x1, p.x2);
        CodePercent(entry.b1, p.y1, p.y2);
        break;
    case 3: p.x1 = entry.b0; p.x2 = entry.b2; p.part = EDynPart::Horizontal; break;
    case 4: p.y1 = entry.b1; p.y2 = entry.b3; p.part = EDynPart::Vertical; break;
    case 5: CodePercent(entry.b0, p.x1, p.x2); p.part = EDynPart::Horizontal; break;
    case 6: CodePercent(entry.b1, p.y1, p.y2); p.part = EDynPart::Vertical; break;
    default: break;
    }
    return p;
}

bool GetSpreadPercent(int count, int index, std::int8_t& first, std::int8_t& second)
{
    if (count < 2 || index == 0 || index > count)
        return false;
    // For three controls, the second gets 100 / 4 * 2 = 50 on both edges.
    first = second = Rounded(100.0 / (count + 1) * index);
    return true;
}

bool GetSlicePercent(int count, int index, std::int8_t& first, std::int8_t& second)
{
    if (count < 2 || index == 0 || index > count)
        return false;
    // For three slices, the second spans 33 to 67.
    first = Rounded(100.0 / count * (index - 1));
    second = Rounded(100.0 / count * index);
    return true;
}

std::int32_t MulDiv(std::int32_t number, std::int32_t numerator, std::int32_t denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    // Rounds half away from zero, so that a value and its negation convert to
    // the same size.
    const std::int64_t half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    // 3 * 5 / 2 gives (15 + 1) / 2 = 8, and -3 * 5 / 2 gives -8.
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

CDynRect DialogUnitsToPixels(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                             const CDialogBaseUnits& base)
{
    // Both edges are converted, not the size: controls that touch in dialog
    // units still touch in pixels, whatever the rounding.
    CDynRect r;
    // A horizontal unit is a quarter of the average character width, and a vertical one is an
    // eighth of the height. With a base width of 7, x = 10 gives 18 pixels.
    r.left = MulDiv(x, base.cx, 4);
    r.top = MulDiv(y, base.cy, 8);
    r.right = MulDiv(x + cx, base.cx, 4);
    r.bottom = MulDiv(y + cy, base.cy, 8);
    return r;
}

CDynSize DialogSizeToPixels(std::int32_t cx, std::int32_t cy, const CDialogBaseUnits& base)
{
    return {MulDiv(cx, base.cx, 4), MulDiv(cy, base.cy, 8)};
}

std::int32_t AverageCharWidth(std::int32_t widthOfLetters)
{
    // Averages over 52 letters, rounded to the nearest whole number: 364 gives 7.
    return (widthOfLetters + 26) / 52;
}
