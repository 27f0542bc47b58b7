#pragma once
// The arithmetic of the resizable-dialog layout, without any window: one
// control's rule (four percentages of the dialog's size change followed by
// its edges), the layout-map entries that make rules, and the spread and
// slice percentages. Everything is computed from the initial rectangles, so
// repeated resizing never accumulates rounding.

#include <cstdint>

// A rectangle as the window system gives it: right and bottom exclusive.
struct CDynRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    [[nodiscard]] std::int32_t Width() const { return right - left; }
    [[nodiscard]] std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const CDynRect&, const CDynRect&) = default;
};

struct CDynSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    friend bool operator==(const CDynSize&, const CDynSize&) = default;
};

// One control's rule: how many percent of the horizontal size change its left
// (x1) and right (x2) edges follow, and of the vertical change its top (y1)
// and bottom (y2) edges. 0,0 stays; 100,100 moves; 0,100 stretches; 50,50
// keeps centred.
struct CDynPos {
    CDynRect initial;
    CDynSize minimum;  // 0,0: none
    std::int8_t x1 = 0;
    std::int8_t y1 = 0;
    std::int8_t x2 = 0;
    std::int8_t y2 = 0;
};

// The control's rectangle for a change of the dialog's client size by dx, dy:
// each edge moves by its percentage of the change, the product divided by 100
// truncating toward zero (a 50 percent edge moves 3 for a change of 7, -3 for
// -7); then the rule's minimum size is kept.
[[nodiscard]] CDynRect CalcControlRect(const CDynPos& rule, std::int32_t dx, std::int32_t dy);

// One entry of a dialog's layout map. Mode 0 ends a map; control id 0 means
// every child window.
struct CDynamicMapEntry {
    std::int32_t mode;
    std::int32_t id;
    std::int8_t b0;
    std::int8_t b1;
    std::int8_t b2;
    std::int8_t b3;
};

// The codes of modes 2, 5 and 6.
enum EDynCode : std::int8_t { dynNone = 0, dynStretch = 1, dynMove = 2, dynCentre = 3 };

// Which edges a map entry sets.
enum class EDynPart { Both, Horizontal, Vertical };

// The percentages a map entry gives, and which part of a rule it sets.
struct CDynPercent {
    std::int8_t x1 = 0;
    std::int8_t y1 = 0;
    std::int8_t x2 = 0;
    std::int8_t y2 = 0;
    EDynPart part = EDynPart::Both;
};
[[nodiscard]] CDynPercent MapEntryPercent(const CDynamicMapEntry& entry);
// A code's two percentages: stretch 0,100; move 100,100; centre 50,50;
// anything else 0,0.
void CodePercent(std::int8_t code, std::int8_t& first, std::int8_t& second);

// Spread: count controls spaced evenly; both edges of control index (1-based)
// follow the same share. Slice: count controls side by side, each one
// count-th of the change. False for count < 2, index 0 or index > count.
[[nodiscard]] bool GetSpreadPercent(int count, int index, std::int8_t& first, std::int8_t& second);
[[nodiscard]] bool GetSlicePercent(int count, int index, std::int8_t& first, std::int8_t& second);

// Dialog template units to pixels with the dialog font's base units: a
// horizontal unit is a quarter of the average character width, a vertical one
// an eighth of the character height, rounded to the nearest pixel.
struct CDialogBaseUnits {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};
[[nodiscard]] std::int32_t MulDiv(std::int32_t number, std::int32_t numerator, std::int32_t denominator);
// Rectangle given as x, y, width, height in dialog units.
[[nodiscard]] CDynRect DialogUnitsToPixels(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                                           const CDialogBaseUnits& base);
[[nodiscard]] CDynSize DialogSizeToPixels(std::int32_t cx, std::int32_t cy, const CDialogBaseUnits& base);
// The average character width from the width of the 52 letters A-Z, a-z set
// in the dialog font, rounded as the window system does: (width + 26) / 52.
[[nodiscard]] std::int32_t AverageCharWidth(std::int32_t widthOfLetters);
