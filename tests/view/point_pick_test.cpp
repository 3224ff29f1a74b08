#include "view/point_pick.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Left wall (0, 0), (0, 10); right wall (10, 0), (10, 10); sources 1 at (5, 5),
// 2 at (5, 5) too, 3 at (0, 10) on the left wall's second point, 4 at (7, 2).
Scene pickScene()
{
    Scene s = straightCorridor(10, 0, 10);
    return withSources(s, {{5, 5, 1}, {5, 5, 2}, {0, 10, 1}, {7, 2, 1}});
}

struct PickCase {
    const char* name;
    double x, y;  // chart point (y = −row)
    double pxPerUnit;
    std::optional<Handle> expected;
};

class PickHandle : public testing::TestWithParam<PickCase> {};

TEST_P(PickHandle, FindsTheNearestWithinTheToleranceTiesByKindThenNumber)
{
    const PickCase& c = GetParam();
    const Scene s = pickScene();
    EXPECT_EQ(pickHandle(s, c.x, c.y, c.pxPerUnit, c.pxPerUnit, 8), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickHandle,
                         testing::Values(
                             // Two sources at one place: the lower number.
                             PickCase{"EqualSourcesTakeTheFirst", 5, -5, 10, Handle{HandleKind::Source, 0}},
                             PickCase{"NearbyStillPicks", 5.5, -5.5, 10,
                                      Handle{HandleKind::Source, 0}},                             // 7.07 px away
                             PickCase{"BeyondTheToleranceNothing", 5.6, -5.6, 10, std::nullopt},  // 8.49 px away
                             // A source on a wall's point: the source, the first kind.
                             PickCase{"SourceBeforeWallPoint", 0, -10, 10, Handle{HandleKind::Source, 2}},
                             // At 1 px a unit, (5, 0) has both walls' first points and sources 1 and 2
                             // 5 px away, and source 4 (7, 2) only 2.8 px: the nearest wins.
                             PickCase{"NearestAmongSeveralInReach", 5, 0, 1, Handle{HandleKind::Source, 3}},
                             PickCase{"NearestWinsOverKind", 9.5, 0, 10, Handle{HandleKind::RightPoint, 0}},
                             PickCase{"LeftWallPoint", 0.3, -0.2, 10, Handle{HandleKind::LeftPoint, 0}}),
                         [](const testing::TestParamInfo<PickCase>& c) { return std::string(c.param.name); });

TEST(PickHandle, TiesBetweenKindsGoToTheEarlierKind)
{
    // The left and the right wall's first points at one place, no sources.
    Scene s = straightCorridor(10, 3, 3);
    EXPECT_EQ(pickHandle(s, 3, 0, 10, 10, 8), (Handle{HandleKind::LeftPoint, 0}));
    // Equally far from the left's (0, 0) and the right's (2, 0): the left.
    Scene w = straightCorridor(10, 0, 2);
    EXPECT_EQ(pickHandle(w, 1, 0, 5, 5, 8), (Handle{HandleKind::LeftPoint, 0}));
    // Pixels, not units: 0.5 of x at 100 px a unit is 50 px, out of reach, while 0.5
    // of y at 10 px a unit is 5 px.
    EXPECT_EQ(pickHandle(w, 0.5, 0, 100, 10, 8), std::nullopt);
    EXPECT_EQ(pickHandle(w, 0, -0.5, 100, 10, 8), (Handle{HandleKind::LeftPoint, 0}));
}

TEST(PickHandle, HandlePointIsTheChartPosition)
{
    const Scene s = pickScene();
    const auto p = handlePoint(s, {HandleKind::Source, 3});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, 7);
    EXPECT_EQ(p->y, -2);
    EXPECT_FALSE(handlePoint(s, {HandleKind::Source, 4}));
    EXPECT_FALSE(handlePoint(s, {HandleKind::RightPoint, -1}));
}

}  // namespace
