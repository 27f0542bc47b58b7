// The layout arithmetic without windows: rules to rectangles, layout-map
// modes, spread and slice shares, dialog units, position sections and which
// stored rectangles may be used.

#include <gtest/gtest.h>

#include "dynamicwnd/DynPos.h"
#include "dynamicwnd/StoredPosition.h"

namespace {

// Builds a rule from explicit shares of the size change: x1 and y1 move the left and top edges, x2
// and y2 the right and bottom ones, and a non-zero minimum size widens or heightens the result.
// For example, with shares 0, 0, 100, 100 and a change of -50, -50, kEdit comes out 366 wide and
// 184 high, but a minimum height of 200 puts the bottom at 14 + 200 = 214.
CDynPos Rule(CDynRect initial, std::int8_t x1, std::int8_t y1, std::int8_t x2, std::int8_t y2, CDynSize minimum = {})
{
    CDynPos rule;
    rule.initial = initial;
    rule.minimum = minimum;
    rule.x1 = x1;
    rule.y1 = y1;
    rule.x2 = x2;
    rule.y2 = y2;
    return rule;
}

// Turns a horizontal and a vertical code into shares the same way a mode-2 layout-map entry does,
// then hands them to Rule.
CDynPos FromCodes(CDynRect initial, std::int8_t horizontal, std::int8_t vertical)
{
    const CDynPercent p = MapEntryPercent({2, 1, horizontal, vertical, 0, 0});
    return Rule(initial, p.x1, p.y1, p.x2, p.y2);
}

// dx and dy are the change in the dialog's size since it was created, not the change since the
// last layout.
struct RectCase {
    const char* name;
    CDynPos rule;
    int dx, dy;
    CDynRect expected;
};

// Block Details at 1.5 x 2 pixels per dialog unit: the edit control at
// 10,14-416,234, the buttons 75 wide at y 250.
const CDynRect kEdit{10, 14, 416, 234};
// 28 pixels high is 14 dialog units at 2 pixels per unit.
const CDynRect kOk{93, 250, 168, 278};
const CDynRect kHelp{175, 250, 250, 278};
const CDynRect kCancel{258, 250, 333, 278};

// Worked case: centring gives each horizontal edge half of dx = 100, so OK's 93 becomes 143 and
// 168 becomes 218, while moving gives all of dy = 40 to both vertical edges (250 becomes 290).
// Half of 7 is 3.5 and half of -7 is -3.5; the lefts 96 and 90 show both round toward zero. Shares
// of 0 leave any change unapplied.
TEST(LayoutRules, RectanglesFollowTheirShareOfTheChange)
{
    // clang-format off
    const RectCase cases[] = {
        {"edit stretches 100x40",      FromCodes(kEdit, dynStretch, dynStretch), 100, 40, {10, 14, 516, 274}},
        {"OK 50 right, 40 down",       FromCodes(kOk, dynCentre, dynMove),       100, 40, {143, 290, 218, 318}},
        {"Help 50 right, 40 down",     FromCodes(kHelp, dynCentre, dynMove),     100, 40, {225, 290, 300, 318}},
        {"Cancel 50 right, 40 down",   FromCodes(kCancel, dynCentre, dynMove),   100, 40, {308, 290, 383, 318}},
        {"centred, odd change 7",      FromCodes(kOk, dynCentre, dynNone),       7, 0,    {96, 250, 171, 278}},
        {"centred, odd change -7",     FromCodes(kOk, dynCentre, dynNone),       -7, 0,   {90, 250, 165, 278}},
        {"33 percent of 10 is 3",      Rule(kOk, 33, 33, 33, 33),                10, -10, {96, 247, 171, 275}},
        {"stays",                      FromCodes(kOk, dynNone, dynNone),         250, 90, kOk},
        {"back to the start size",     FromCodes(kEdit, dynStretch, dynStretch), 0, 0,    kEdit},
        {"minimum width kept",         Rule(kOk, 0, 0, 0, 0, {80, 0}),           0, 0,    {93, 250, 173, 278}},
        {"minimum height on shrink",   Rule(kEdit, 0, 0, 100, 100, {0, 200}),    -50, -50, {10, 14, 366, 214}},
    };
    // clang-format on
    for (const RectCase& c : cases)
        EXPECT_EQ(CalcControlRect(c.rule, c.dx, c.dy), c.expected) << c.name;
}

TEST(LayoutRules, PositionsComeFromTheInitialRectangleNotThePreviousOne)
{
    const CDynPos rule = FromCodes(kOk, dynCentre, dynNone);
    // Seven steps of 1 move a centred control as far as one change of 7.
    CDynRect step = kOk;
    // Each call gets the total change so far and never sees the previous rectangle, so the
    // half-pixel is rounded only once.
    for (int change = 1; change <= 7; ++change)
        step = CalcControlRect(rule, change, 0);
    EXPECT_EQ(step, CalcControlRect(rule, 7, 0));
    // Half of 7 is 3.5, which rounds to 3.
    EXPECT_EQ(step.left, kOk.left + 3);
}

struct ModeCase {
    CDynamicMapEntry entry;
    CDynPercent expected;
};

// Mode 1 takes the last four fields as x1, y1, x2, y2. Modes 3 and 4 keep only the horizontal or
// the vertical pair of those fields. Mode 2 turns the third and fourth fields into codes for both
// axes. Modes 5 and 6 read a code for one axis only, the third field and the fourth field
// respectively. In these cases code 1 gives 0/100 and code 2 gives 100/100.
TEST(LayoutRules, MapModesGiveTheirPercentages)
{
    using P = EDynPart;
    // clang-format off
    const ModeCase cases[] = {
        {{1, 5, 10, 20, 30, 40},        {10, 20, 30, 40, P::Both}},
        {{2, 5, 1, 2, 0, 0},            {0, 100, 100, 100, P::Both}},
        {{2, 5, 3, 9, 0, 0},            {50, 0, 50, 0, P::Both}},
        {{3, 5, 10, 20, 30, 40},        {10, 0, 30, 0, P::Horizontal}},
        {{4, 5, 10, 20, 30, 40},        {0, 20, 0, 40, P::Vertical}},
        {{5, 5, 2, 1, 0, 0},            {100, 0, 100, 0, P::Horizontal}},
        {{6, 5, 2, 1, 0, 0},            {0, 0, 0, 100, P::Vertical}},
    };
    // clang-format on
    for (const ModeCase& c : cases) {
        const CDynPercent p = MapEntryPercent(c.entry);
        EXPECT_EQ(p.x1, c.expected.x1) << "mode " << c.entry.mode;
        EXPECT_EQ(p.y1, c.expected.y1) << "mode " << c.entry.mode;
        EXPECT_EQ(p.x2, c.expected.x2) << "mode " << c.entry.mode;
        EXPECT_EQ(p.y2, c.expected.y2) << "mode " << c.entry.mode;
        EXPECT_EQ(p.part, c.expected.part) << "mode " << c.entry.mode;
    }
}

TEST(LayoutRules, SpreadAndSliceShares)
{
    // Both outputs start at -1, so a call that never writes them fails the first comparisons.
    std::int8_t a = -1, b = -1;
    // A spread share is index / (count + 1): 1 of 3 is 1/4, which is 25 for both edges, and 2 of 2
    // is 2/3.
    ASSERT_TRUE(GetSpreadPercent(3, 1, a, b));
    EXPECT_EQ(a, 25);
    EXPECT_EQ(b, 25);
    ASSERT_TRUE(GetSpreadPercent(2, 2, a, b));
    EXPECT_EQ(a, 67);  // 66.67 rounds up
    // A slice runs from (index - 1) / count to index / count: 1/7 is 14.29 and rounds to 14, 2/7
    // is 28.57 and rounds to 29, and the last slice ends at 100.
    ASSERT_TRUE(GetSlicePercent(7, 2, a, b));
    EXPECT_EQ(a, 14);
    EXPECT_EQ(b, 29);
    ASSERT_TRUE(GetSlicePercent(7, 7, a, b));
    EXPECT_EQ(b, 100);
    // Refused by both: a count of 1, an index of 0 and an index past the count.
    for (const auto& [count, index] : {std::pair{1, 1}, std::pair{3, 0}, std::pair{3, 4}}) {
        EXPECT_FALSE(GetSpreadPercent(count, index, a, b)) << count << "," << index;
        EXPECT_FALSE(GetSlicePercent(count, index, a, b)) << count << "," << index;
    }
}

TEST(DialogUnits, ConvertWithTheFontsBaseUnits)
{
    // Horizontal units are scaled by base x / 4 and vertical ones by base y / 8.
    const CDialogBaseUnits base{6, 13};
    // 7 * 6 / 4 = 10.5 rounds away from zero; 7 * 13 / 8 = 11.4.
    EXPECT_EQ(DialogUnitsToPixels(7, 7, 271, 110, base), (CDynRect{11, 11, 417, 190}));
    // 285 * 6 / 4 = 427.5 rounds to 428, and 146 * 13 / 8 = 237.25 gives 237.
    EXPECT_EQ(DialogSizeToPixels(285, 146, base), (CDynSize{428, 237}));
    EXPECT_EQ(MulDiv(-7, 6, 4), -11);
    // A zero divisor yields -1 instead of dividing.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    // The argument is divided by 52 with a half rounded up: 338 / 52 = 6.5 gives 7, and 337 gives
    // 6.
    EXPECT_EQ(AverageCharWidth(52 * 7), 7);
    EXPECT_EQ(AverageCharWidth(52 * 7 - 26), 7);
    EXPECT_EQ(AverageCharWidth(52 * 7 - 27), 6);
}

TEST(StoredPositions, SectionNames)
{
    // The template number is written as eight hex digits (135 is 0x87), and template 0 has no key.
    EXPECT_EQ(PositionKeyForTemplate(135), "ID=0x00000087");
    EXPECT_EQ(PositionKeyForTemplate(0), "");
    // Forward slashes become backslashes, separators at either end are dropped, and an empty or
    // separator-only key falls back to the bare WindowPositions section.
    const std::pair<const char*, const char*> cases[] = {
        {"ID=0x00000087", "WindowPositions\\ID=0x00000087"},
        {"", "WindowPositions"},
        {"/", "WindowPositions"},
        {"a/b/", "WindowPositions\\a\\b"},
        {"\\x", "WindowPositions\\x"},
    };
    for (const auto& [key, section] : cases)
        EXPECT_EQ(PositionSection(key), section) << key;
    // The group form joins with '/', the form QSettings keys use.
    EXPECT_EQ(PositionGroup("ID=0x00000087"), "WindowPositions/ID=0x00000087");
}

// Stored fields are in the order valid mark, left, right, top, bottom; an empty optional is a
// value that was never stored.
struct StoredCase {
    const char* name;
    CStoredPosition stored;
    std::optional<CDynRect> expected;
};

// Swapped edges are put back in order rather than refused. A missing or zero valid mark, a missing
// edge, an empty extent, a width no screen could have, or a coordinate outside 32 bits all yield
// nullopt.
TEST(StoredPositions, WhichRectanglesAreUsed)
{
    const CDynRect r{100, 50, 500, 350};
    // clang-format off
    const StoredCase cases[] = {
        {"valid",                   {1, 100, 500, 50, 350, 1, -1},  r},
        {"left above right",        {1, 500, 100, 50, 350, 1, -1},  r},
        {"top below bottom",        {1, 100, 500, 350, 50, 1, -1},  r},
        {"not marked valid",        {0, 100, 500, 50, 350, 1, -1},  std::nullopt},
        {"no valid mark",           {{}, 100, 500, 50, 350, 1, -1}, std::nullopt},
        {"an edge missing",         {1, 100, {}, 50, 350, 1, -1},   std::nullopt},
        {"zero wide",               {1, 100, 100, 50, 350, 1, -1},  std::nullopt},
        {"zero high",               {1, 100, 500, 50, 50, 1, -1},   std::nullopt},
        {"larger than any screen",  {1, 0, 900000, 0, 300, 1, -1},  std::nullopt},
        {"beyond 32 bits",          {1, 5000000000, 5000000400, 0, 300, 1, -1}, std::nullopt},
    };
    // clang-format on
    for (const StoredCase& c : cases)
        EXPECT_EQ(RestorableRect(c.stored), c.expected) << c.name;
}

}  // namespace
