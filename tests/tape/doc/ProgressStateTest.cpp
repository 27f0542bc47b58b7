/*
 * Checks how CProgressState turns bounds and a position into a percentage and into text, that
 * SetPosition returns the position it replaces, and that a Cancel press is reported by exactly one
 * poll. The cases include empty ranges, positions past either end of the range, and ranges wide
 * enough to overflow 32-bit products.
 */
#include <gtest/gtest.h>

#include "tape/doc/Progress.h"

TEST(ProgressState, Percentages)
{
    struct Case {
        int low, high, pos;
        int percent;
    };
    // For the range 0..200, position 199 gives 99.5, shown as 99, and position 250 gives 125,
    // shown as 25. For the range 0..100, position -150 gives -50.
    const Case cases[] = {
        {0, 0, 0, 0},     {5, 5, 9, 0},            // an empty range always shows 0
        {0, 100, 100, 100}, {0, 100, 37, 37},      {0, 100, 0, 0},
        {0, 200, 199, 99},  {0, 200, 200, 100},    // only the end shows 100
        {0, 200, 250, 25},  {0, 100, 101, 1},      // past the end: modulo 100
        {0, 100, -37, -37}, {0, 100, -150, -50},   // the remainder keeps the sign
        {10, 20, 15, 50},
        // 12.5 million positions: 32-bit arithmetic would overflow here.
        {0, 12499999, 12499998, 99}, {0, 12499999, 6250000, 50},
        {0, 2147483647, 2147483647, 100}, {-2147483647 - 1, 2147483647, 0, 50},
    };
    for (const Case& c : cases) {
        CProgressState s;
        s.SetBounds(c.low, c.high);
        s.SetPosition(c.pos);
        // A failure names the bounds and the position of the case that failed.
        EXPECT_EQ(s.Percent(), c.percent) << c.low << ".." << c.high << " at " << c.pos;
    }
}

TEST(ProgressState, PercentText)
{
    EXPECT_EQ(CProgressState::FormatPercent(37), "37%");
    EXPECT_EQ(CProgressState::FormatPercent(0), "0%");
    EXPECT_EQ(CProgressState::FormatPercent(100), "100%");
    // No SetBounds is called here, so position 42 reads as 42 percent.
    CProgressState s;
    s.SetPosition(42);
    EXPECT_EQ(s.PercentText(), "42%");
}

TEST(ProgressState, SetPositionGivesThePreviousPosition)
{
    CProgressState s;
    // A new state starts at position 0.
    EXPECT_EQ(s.SetPosition(10), 0);
    EXPECT_EQ(s.SetPosition(20), 10);
    EXPECT_EQ(s.Position(), 20);
}

TEST(ProgressState, EachCancelPressIsReportedOnce)
{
    CProgressState s;
    EXPECT_EQ(s.PollCancel(), 0);
    // Two presses before one poll are reported as one.
    s.PressCancel();
    s.PressCancel();
    EXPECT_NE(s.PollCancel(), 0);
    EXPECT_EQ(s.PollCancel(), 0);
    s.PressCancel();
    EXPECT_NE(s.PollCancel(), 0);
}
