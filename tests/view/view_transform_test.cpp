#include "view/view_transform.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Where a chart point lies across the range, 0 at the left (bottom) edge, 1 at the right (top).
double shareX(const AxisRange& a, double x)
{
    return (x - a.xMin) / (a.xMax - a.xMin);
}
double shareY(const AxisRange& a, double y)
{
    return (y - a.yMin) / (a.yMax - a.yMin);
}

struct ZoomCase {
    const char* name;
    AxisRange range;
    double x, y, fx, fy;
};

class ZoomAbout : public testing::TestWithParam<ZoomCase> {};

// The point under the pointer stays under it: at the same share of the range, and the
// range is as many times wider or taller as asked.
TEST_P(ZoomAbout, KeepsThePointUnderThePointer)
{
    const ZoomCase& c = GetParam();
    const AxisRange z = zoomAbout(c.range, c.x, c.y, c.fx, c.fy);
    EXPECT_NEAR(shareX(z, c.x), shareX(c.range, c.x), 1e-12);
    EXPECT_NEAR(shareY(z, c.y), shareY(c.range, c.y), 1e-12);
    EXPECT_NEAR((z.xMax - z.xMin) / (c.range.xMax - c.range.xMin), c.fx, 1e-12);
    EXPECT_NEAR((z.yMax - z.yMin) / (c.range.yMax - c.range.yMin), c.fy, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomAbout,
                         testing::Values(ZoomCase{"InAtTheMiddle", {0, 100, -101, 1}, 50, -50, 0.5, 0.5},
                                         ZoomCase{"InAtACorner", {0, 100, -101, 1}, 0, 1, 0.8, 0.8},
                                         ZoomCase{"OutOffCentre", {-20, 30, -3001, 1}, 7.5, -2000, 1.25, 1.25},
                                         ZoomCase{"OnlyRows", {0, 60, -100001, 1}, 30, -50000, 1, 0.001},
                                         ZoomCase{"OnlyX", {0, 60, -100001, 1}, 12, -7, 0.5, 1},
                                         ZoomCase{"PointOutsideTheRange", {0, 10, -10, 0}, 20, 5, 0.5, 2}),
                         [](const testing::TestParamInfo<ZoomCase>& c) { return std::string(c.param.name); });

TEST(ViewTransform, PanMovesBothEndsAlike)
{
    struct Case {
        AxisRange range;
        double dx, dy;
        AxisRange expected;
    } cases[] = {
        {{0, 100, -101, 1}, 10, -20, {10, 110, -121, -19}},
        {{-5, 5, -3, 0}, -2.5, 0, {-7.5, 2.5, -3, 0}},
    };
    for (const Case& c : cases) {
        const AxisRange p = panBy(c.range, c.dx, c.dy);
        EXPECT_EQ(p.xMin, c.expected.xMin);
        EXPECT_EQ(p.xMax, c.expected.xMax);
        EXPECT_EQ(p.yMin, c.expected.yMin);
        EXPECT_EQ(p.yMax, c.expected.yMax);
    }
    // A tenth of the range: 0 … 100 moves by 10, rows −101 … 1 by 10.2.
    const AxisRange s = panByShare({0, 100, -101, 1}, 0.1, -0.1);
    EXPECT_DOUBLE_EQ(s.xMin, 10);
    EXPECT_DOUBLE_EQ(s.xMax, 110);
    EXPECT_DOUBLE_EQ(s.yMin, -111.2);
    EXPECT_DOUBLE_EQ(s.yMax, -9.2);
}

TEST(ViewTransform, EqualScalesWidenTheDenserAxis)
{
    // 100 wide and 100 tall on 800 × 400 pixels: x takes 8 px a unit, y 4; x is widened to 200.
    const AxisRange a = equalScaled({0, 100, -100, 0}, 800, 400);
    EXPECT_DOUBLE_EQ(a.xMin, -50);
    EXPECT_DOUBLE_EQ(a.xMax, 150);
    EXPECT_EQ(a.yMin, -100);
    EXPECT_EQ(a.yMax, 0);
    // A corridor 60 wide over 3002 rows on a square chart: x is widened to 3002 about
    // its middle, the rows stay; the corridor is then a fiftieth of the width.
    const AxisRange b = equalScaled({0, 60, -3001, 1}, 600, 600);
    EXPECT_DOUBLE_EQ(b.xMin, 30 - 1501);
    EXPECT_DOUBLE_EQ(b.xMax, 30 + 1501);
    EXPECT_EQ(b.yMin, -3001);
    EXPECT_EQ(b.yMax, 1);
    // No pixels: nothing to equalise.
    const AxisRange c = equalScaled({0, 60, -3001, 1}, 0, 600);
    EXPECT_EQ(c.xMax, 60);
    EXPECT_EQ(c.yMin, -3001);
}

TEST(ViewTransform, FitToTheCorridorShowsItsWidthAndScrollsTheRows)
{
    // A corridor 60 wide (x 0 … 60) over rows 0 … 3000 on a plot area of 1000 × 700:
    // x from −2.4 to 62.4 (4 % a side), 64.8 · 0.7 = 45.36 rows.
    const Scene s = straightCorridor(3000, 0, 60);
    struct Case {
        double centreY, yMax;
    } cases[] = {
        {-1500, -1500 + 22.68},  // the middle of the rows stays in the middle
        {0, 1},                  // at the top: row 0 is not scrolled past
        {-3000, -3001 + 45.36},  // at the bottom: row N is not scrolled past
        {5000, 1},               // far outside: back within the rows
    };
    for (const Case& c : cases) {
        const AxisRange a = corridorFit(s, c.centreY, 1000, 700);
        EXPECT_DOUBLE_EQ(a.xMin, -2.4);
        EXPECT_DOUBLE_EQ(a.xMax, 62.4);
        EXPECT_NEAR(a.yMax, c.yMax, 1e-9) << c.centreY;
        EXPECT_NEAR(a.yMax - a.yMin, 45.36, 1e-9) << c.centreY;
    }
    // A corridor of few rows: all of them, centred.
    const AxisRange few = corridorFit(straightCorridor(10, 0, 60), 0, 1000, 700);
    EXPECT_NEAR(few.yMax / 2 + few.yMin / 2, -5, 1e-9);
    // Every wall at one x: a view a unit wide about it instead of none.
    const AxisRange line = corridorFit(straightCorridor(10, 5, 5), 0, 1000, 700);
    EXPECT_GT(line.xMax - line.xMin, 0.9);
    EXPECT_LT(line.xMin, 5);
    EXPECT_GT(line.xMax, 5);
}

TEST(ViewTransform, RangesStayUsable)
{
    const AxisRange whole{0, 100, -101, 1};
    struct Case {
        AxisRange asked;
        double width, midX;
    } cases[] = {
        {{40, 60, -60, -40}, 20, 50},           // within the limits: as asked
        {{50, 50 + 1e-9, -60, -40}, 1e-4, 50},  // too narrow: a millionth of the whole
        {{-1e6, 1e6, -60, -40}, 10000, 0},      // too wide: a hundred times the whole
        {{1000, 1010, -60, -40}, 10, 100},      // scrolled away: its middle back at the edge
        {{60, 40, -60, -40}, 100, 50},          // reversed: the whole
    };
    for (const Case& c : cases) {
        const AxisRange k = keptNear(c.asked, whole);
        EXPECT_NEAR(k.xMax - k.xMin, c.width, c.width * 1e-9);
        EXPECT_NEAR(k.xMax / 2 + k.xMin / 2, c.midX, 1e-9);
    }
}

TEST(ViewTransform, ARowRegionHasRowsDownwards)
{
    const AxisRange r = rowRegion(-10, 70, 2000, 2100);
    EXPECT_EQ(r.xMin, -10);
    EXPECT_EQ(r.xMax, 70);
    EXPECT_EQ(r.yMax, -2000);
    EXPECT_EQ(r.yMin, -2100);
}

}  // namespace
