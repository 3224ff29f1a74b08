#include "geometry/corridor.h"
#include "scene_builders.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Points = std::vector<double>;

struct RowCase {
    const char* name;
    Points X, Y;
    int row;
    std::optional<double> expected;
};

class CorridorRowRule : public ::testing::TestWithParam<RowCase> {};

TEST_P(CorridorRowRule, GivesTheExactDouble)
{
    const RowCase& c = GetParam();
    const auto x = corridorRowX(c.X, c.Y, c.row);
    ASSERT_EQ(x.has_value(), c.expected.has_value());
    if (x) {
        EXPECT_EQ(*x, *c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corridor, CorridorRowRule,
    ::testing::Values(
        RowCase{"at_a_point", {0, 2}, {0, 4}, 4, 2.0},
        RowCase{"between_points", {0, 2}, {0, 4}, 1, 0.5},
        RowCase{"first_segment", {0, 3, 3}, {0, 1.5, 4}, 1, 2.0},
        RowCase{"second_segment", {0, 3, 3}, {0, 1.5, 4}, 2, 3.0},
        // ((0.2 − 0.1)·3)/7 + 0.1; the other groupings give 0.14285714285714285.
        RowCase{"interpolation_order", {0.1, 0.2}, {0, 7}, 3, 0.14285714285714288},
        RowCase{"equal_y_takes_first", {0, 5}, {2, 2}, 2, 0.0},
        RowCase{"falling_pair_closes_nothing", {0, 0}, {4, 0}, 2, std::nullopt},
        RowCase{"above_last_point", {0, 1}, {0, 2}, 3, std::nullopt},
        RowCase{"below_first_point", {0, 1}, {1, 2}, 0, std::nullopt},
        RowCase{"no_points", {}, {}, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Corridor, InterpolationOrderDiffersFromOtherForms)
{
    // Guards the case above: the other algebraic forms really give another double.
    EXPECT_NE(0.1 + (0.2 - 0.1) * (3.0 / 7.0), 0.14285714285714288);
}

TEST(Corridor, RowsCarryTheRowBelow)
{
    EXPECT_EQ(boundaryRows(Points{0, 2}, Points{0, 4}, 4), (Points{0, 0.5, 1, 1.5, 2}));
    EXPECT_EQ(boundaryRows(Points{0, 1}, Points{0, 2}, 4), (Points{0, 0.5, 1, 1, 1}));
}

TEST(Corridor, RowsWithNothingBelowTakeTheNearestCoveredRowAbove)
{
    // The boundary starts at y = 2: rows 0 and 1 take row 2's x.
    EXPECT_EQ(boundaryRows(Points{7, 9}, Points{2, 4}, 5), (Points{7, 7, 7, 8, 9, 9}));
    // The first covered row is interpolated (row 2: (4·0.5)/2 + 5 = 6), so taking it
    // differs from taking the first point's x (5).
    EXPECT_EQ(boundaryRows(Points{5, 9}, Points{1.5, 3.5}, 4), (Points{6, 6, 6, 8, 8}));
    // Covers no row at all (between rows): its first point's x everywhere.
    EXPECT_EQ(boundaryRows(Points{3, 4}, Points{0.2, 0.8}, 2), (Points{3, 3, 3}));
    EXPECT_EQ(boundaryRows(Points{}, Points{}, 1), (Points{0, 0}));
}

TEST(Corridor, F1FillsBothSidesIndependently)
{
    Scene s;
    s.N = 3;
    // Left covers rows 0…3, right only 0…1: the right carries row 1 upwards.
    s.XTL = {0, 3};
    s.YTL = {0, 3};
    s.XTR = {10, 12};
    s.YTR = {0, 1};
    f1(s);
    EXPECT_EQ(s.GL, (Points{0, 1, 2, 3}));
    EXPECT_EQ(s.GR, (Points{10, 12, 12, 12}));
}

TEST(Corridor, CompleteSceneTable)
{
    const Scene s = straightCorridor(2, 0, 5);
    EXPECT_EQ(s.GL, (Points{0, 0, 0}));
    EXPECT_EQ(s.GR, (Points{5, 5, 5}));
}

}  // namespace
