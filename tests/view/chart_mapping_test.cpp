#include "view/chart_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Ranges and areas whose scales are whole or binary fractions, so that every pixel
// below is exact and follows from the numbers by hand.
struct MappingCase {
    const char* name;
    QRectF area;
    AxisRange axes;
    double x, y;    // a chart point
    double px, py;  // its pixel
};

const MappingCase kMappingCases[] = {
    // The design size's plot area, a pixel a unit: x counts from the left edge, rows
    // (y = −row) from the top edge.
    {"unit scale", QRectF(6, 6, 825, 591), {0, 825, -591, 0}, 100, -200, 106, 206},
    // 25 pixels a unit of x over 4 units, 10 a unit of y over 5.
    {"inside", QRectF(0, 0, 100, 50), {-1, 3, -10, -5}, 1, -7, 50, 20},
    {"top left corner", QRectF(0, 0, 100, 50), {-1, 3, -10, -5}, -1, -5, 0, 0},
    {"bottom right corner", QRectF(0, 0, 100, 50), {-1, 3, -10, -5}, 3, -10, 100, 50},
    // Beyond the range the mapping runs on: what a dragged point outside the area needs.
    {"outside", QRectF(10, 20, 100, 50), {-1, 3, -10, -5}, 5, 0, 160, -30},
    // Quarter pixels a unit, far from the origin.
    {"far away", QRectF(6, 6, 256, 128), {1e6, 1e6 + 1024, -3000, -2488}, 1e6 + 512, -2744, 134, 70},
};

TEST(ChartMapping, MapsBothWaysAndBack)
{
    for (const MappingCase& c : kMappingCases) {
        SCOPED_TRACE(c.name);
        const ChartMapping map(c.area, c.axes);
        ASSERT_TRUE(map.valid());
        EXPECT_EQ(map.px(c.x), c.px);
        EXPECT_EQ(map.py(c.y), c.py);
        EXPECT_EQ(map.pixel(c.x, c.y), QPointF(c.px, c.py));
        // The other order of the same sums: the same pixel, but for a rounding where the
        // share of the range is no binary fraction (591 rows of 591 pixels).
        EXPECT_DOUBLE_EQ(map.pixelByShare(c.x, c.y).x(), c.px);
        EXPECT_DOUBLE_EQ(map.pixelByShare(c.x, c.y).y(), c.py);
        EXPECT_DOUBLE_EQ(map.pyByShareUp(c.y), c.py);
        EXPECT_EQ(map.x(c.px), c.x);
        EXPECT_EQ(map.y(c.py), c.y);
        EXPECT_EQ(map.point(QPointF(c.px, c.py)), QPointF(c.x, c.y));
        // A larger y lies higher: a smaller pixel row.
        EXPECT_LT(map.py(c.y + 1), map.py(c.y));
        EXPECT_GT(map.px(c.x + 1), map.px(c.x));
        EXPECT_EQ(map.xScale(), c.area.width() / (c.axes.xMax - c.axes.xMin));
        EXPECT_EQ(map.yScale(), c.area.height() / (c.axes.yMax - c.axes.yMin));
        EXPECT_EQ(map.pixelsPerUnit(), std::max(map.xScale(), map.yScale()));
    }
}

TEST(ChartMapping, KeepsEachPicturesOrderOfRoundings)
{
    // 825 pixels over x from −3.7 to 11.3: x = 0.2 lies at 6 + 3.9 · 55 = 220.5 exactly,
    // but the chart was always painted from the scale first, left + (x − xMin) · sx,
    // which rounds to the next double up; the axes' numbers were placed by the share of
    // the range first, which does not. Each picture keeps its bytes only in its order.
    const ChartMapping map(QRectF(6, 6, 825, 591), {-3.7, 11.3, -1, 0});
    const double painted = 6.0 + (0.2 - -3.7) * (825.0 / (11.3 - -3.7));
    const double byShare = 6.0 + (0.2 - -3.7) / (11.3 - -3.7) * 825.0;
    ASSERT_NE(painted, byShare);  // the case tells the two orders apart
    EXPECT_EQ(map.px(0.2), painted);
    EXPECT_EQ(map.pxByShare(0.2), byShare);
    EXPECT_EQ(byShare, 220.5);
}

TEST(ChartMapping, RoundTripsWithinRoundingAnywhere)
{
    // Scales that are no binary fractions: there and back again lands within a few
    // roundings of the range.
    const ChartMapping map(QRectF(6, 6, 825, 591), {-3.7, 11.3, -1234.5, -17.25});
    const double xUlp = 15 * std::numeric_limits<double>::epsilon();
    const double yUlp = 1234.5 * std::numeric_limits<double>::epsilon();
    for (int k = -10; k <= 110; ++k) {
        const double x = -3.7 + 15 * k / 100.0, y = -1234.5 + (1234.5 - 17.25) * k / 100.0;
        EXPECT_NEAR(map.x(map.px(x)), x, 4 * xUlp) << k;
        EXPECT_NEAR(map.y(map.py(y)), y, 4 * yUlp) << k;
        const double px = 6 + 825 * k / 100.0, py = 6 + 591 * k / 100.0;
        EXPECT_NEAR(map.px(map.x(px)), px, 4 * 831 * std::numeric_limits<double>::epsilon()) << k;
        EXPECT_NEAR(map.py(map.y(py)), py, 4 * 597 * std::numeric_limits<double>::epsilon()) << k;
    }
}

TEST(ChartMapping, IsInvalidWhereAUnitTakesNoOrEndlessPixels)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* name;
        QRectF area;
        AxisRange axes;
        bool valid;
    };
    const Case cases[] = {
        {"a plain range", QRectF(6, 6, 825, 591), {0, 1, 0, 1}, true},
        {"no width of x", QRectF(6, 6, 825, 591), {2, 2, 0, 1}, false},
        {"no height of y", QRectF(6, 6, 825, 591), {0, 1, -3, -3}, false},
        {"x reversed", QRectF(6, 6, 825, 591), {1, 0, 0, 1}, false},
        {"y reversed", QRectF(6, 6, 825, 591), {0, 1, 1, 0}, false},
        {"NaN in the range", QRectF(6, 6, 825, 591), {0, nan, 0, 1}, false},
        {"a range wider than the doubles", QRectF(6, 6, 825, 591), {-big, big, 0, 1}, false},
        {"a range of one tiny step", QRectF(6, 6, 825, 591), {0, tiny, 0, 1}, false},
        {"an area without width", QRectF(6, 6, 0, 591), {0, 1, 0, 1}, false},
        {"an area without height", QRectF(6, 6, 825, 0), {0, 1, 0, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChartMapping(c.area, c.axes).valid(), c.valid) << c.name;
}

}  // namespace
