/*
 * Checks the dose at a point (Rad), the cosine helper (U) and the turn measure (PR) on small cases
 * whose answers can be worked out by hand. Rad cases build bare scenes holding only sources, while
 * PR cases take the boundary tables GL and GR from a straight corridor and pass a route with one x
 * per row. Most comparisons are exact, so a changed rounding or a strict test made inclusive can
 * fail them.
 */
#include "geometry/corridor.h"
#include "geometry/measures.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Fills only the source columns: N stays at its default and no boundary table is built, so the
// result suits Rad but not PR. The three lists need equal lengths, one entry per source.
Scene withSources(std::vector<double> xs, std::vector<double> ys, std::vector<double> rs)
{
    Scene s;
    s.XR = std::move(xs);
    s.YR = std::move(ys);
    s.RR = std::move(rs);
    return s;
}

TEST(Rad, NoSourcesGiveZero)
{
    const Scene s;
    EXPECT_EQ(Rad(s, 0, 0), 0.0);
    EXPECT_EQ(Rad(s, 1e9, -3), 0.0);
}

TEST(Rad, OneSourceInChartCoordinates)
{
    // Chart y is the negated row, so the source on row 3 has its centre at y = -3.
    const Scene s = withSources({2}, {3}, {1});
    EXPECT_EQ(Rad(s, 2, -3), 1.0);  // centre
    EXPECT_EQ(Rad(s, 2, 3), 0.0);   // six rows away
    EXPECT_EQ(Rad(s, 3, -3), 0.0);  // on the rim
    EXPECT_EQ(Rad(s, 2.5, -3), 0.5);
}

TEST(Rad, OverlappingSourcesAdd)
{
    const Scene s = withSources({0, 0.5}, {0, 0}, {2, 1});
    // Source 0 gives 2 − 0.5, source 1 gives 1 − 0.
    EXPECT_EQ(Rad(s, 0.5, 0), 2.5);
}

TEST(Rad, NegativeRadiusSubtracts)
{
    const Scene s = withSources({0}, {0}, {-2});
    EXPECT_EQ(Rad(s, 1, 0), -3.0);  // passes d² < r² and gives −r − d
}

TEST(U, Cosines)
{
    EXPECT_EQ(U(1, 0, 0, 1), 0.0);
    EXPECT_EQ(U(0, -1, 0, 1), -1.0);
    EXPECT_EQ(U(1, -1, 1, 1), 0.0);
}

TEST(PR, StraightRouteIsZero)
{
    const Scene s = straightCorridor(5, 0, 10);
    EXPECT_EQ(PR(s.GL, s.GR, std::vector<double>(6, 4.2)), 0.0);
}

TEST(PR, RightAngle)
{
    const Scene s = straightCorridor(2, -5, 5);
    // From the middle point the neighbours lie at (-1, -1) and (-1, 1): their cosine is 0, and |0
    // + 1| = 1. A straight run has cosine -1 and so gives 0.
    EXPECT_EQ(PR(s.GL, s.GR, std::vector<double>{0, 1, 0}), 1.0);
}

TEST(PR, TouchingEitherBoundaryOnOneRowIsOutside)
{
    const Scene s = straightCorridor(4, 0, 10);
    EXPECT_EQ(PR(s.GL, s.GR, std::vector<double>{5, 5, 0, 5, 5}), kOutsideCorridor);
    EXPECT_EQ(PR(s.GL, s.GR, std::vector<double>{5, 5, 5, 5, 10}), kOutsideCorridor);
    EXPECT_EQ(PR(s.GL, s.GR, std::vector<double>{5, 5, 5, 5, 11}), kOutsideCorridor);
}

TEST(PR, TakesTheSharpestTurn)
{
    const Scene s = straightCorridor(4, -10, 10);
    const std::vector<double> x{0, 1, 0, 0, 3};
    const auto t = [](double a, double b, double c) { return std::fabs(U(a - b, -1.0, c - b, 1.0) + 1.0); };
    // The three turns come to 1, about 0.293 and about 0.684, so the first inner row decides.
    const double expected = std::max({t(0, 1, 0), t(1, 0, 0), t(0, 0, 3)});
    EXPECT_EQ(PR(s.GL, s.GR, x), expected);
    EXPECT_EQ(PR(s.GL, s.GR, x), 1.0);
}

TEST(PR, NanOnlyCountsOnTheFirstInnerRow)
{
    const Scene s = straightCorridor(3, -10, 10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN passes the corridor test. At row 1 it becomes the result; later it is passed over.
    EXPECT_TRUE(std::isnan(PR(s.GL, s.GR, std::vector<double>{0, nan, 0, 0})));
    EXPECT_EQ(PR(s.GL, s.GR, std::vector<double>{0, 1, 0, nan}), 1.0);
}

TEST(PR, FewerThanThreeRows)
{
    const Scene one = straightCorridor(1, 0, 10);
    const Scene zero = straightCorridor(0, 0, 10);
    EXPECT_EQ(PR(one.GL, one.GR, std::vector<double>{5, 6}), 0.0);
    EXPECT_EQ(PR(zero.GL, zero.GR, std::vector<double>{5}), 0.0);
    // With two rows there is no turn to measure, yet the corridor test still covers the end row.
    EXPECT_EQ(PR(one.GL, one.GR, std::vector<double>{5, 10}), kOutsideCorridor);
}

TEST(PR, ReadsTheTableNotThePoints)
{
    Scene s = straightCorridor(2, 0, 10);
    s.XTL = {6, 6};  // moved without refreshing the table
    EXPECT_EQ(PR(s.GL, s.GR, std::vector<double>{5, 5, 5}), 0.0);
    f1(s);
    EXPECT_EQ(PR(s.GL, s.GR, std::vector<double>{5, 5, 5}), kOutsideCorridor);
}

}  // namespace
