// RowRadiation must give Rad's very doubles on its row: every x, every kind of source.
#include "geometry/measures.h"
#include "geometry/row_radiation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Scene withSources(std::vector<double> xs, std::vector<double> ys, std::vector<double> rs)
{
    Scene s;
    s.XR = std::move(xs);
    s.YR = std::move(ys);
    s.RR = std::move(rs);
    return s;
}

// The same double: equal bits, or both NaN (a NaN's payload is nobody's business).
::testing::AssertionResult sameDouble(double got, double expected)
{
    if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(expected) ||
        (std::isnan(got) && std::isnan(expected)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " is not " << expected;
}

TEST(RowRadiation, KeepsOnlySourcesThatReachTheRow)
{
    // Row 0 (y = 0). Source by source: dy² against r².
    struct Case {
        const char* what;
        double y, r;
        bool reaches;
    };
    const Case cases[] = {
        {"centre on the row", 0.0, 1.0, true},
        {"one row away, radius 1.5", 1.0, 1.5, true},
        {"on the row's edge: dy² = r²", 2.0, 2.0, false},
        {"edge from below", -2.25, 2.25, false},
        {"just inside the edge", 2.0, std::nextafter(2.0, 3.0), true},
        {"negative radius reaches as far", 1.0, -1.5, true},
        {"negative radius on the edge", 1.5, -1.5, false},
        {"zero radius", 0.0, 0.0, false},
        {"negative zero radius", 0.0, -0.0, false},
        {"NaN radius", 0.0, kNaN, false},
        {"NaN centre", kNaN, 5.0, false},
        {"infinite centre", kInf, 5.0, false},
        {"infinite radius", 5.0, kInf, true},
        {"far beyond any finite radius", 1e300, 1e10, false},
    };
    for (const Case& c : cases) {
        const Scene s = withSources({0.0}, {c.y}, {c.r});
        RowRadiation row(s);
        row.setRow(s, 0.0);
        EXPECT_EQ(row.reaching(), c.reaches ? 1u : 0u) << c.what;
        for (const double x : {0.0, 0.5, -1.0, 3.0, 1e300, -kInf, kNaN})
            EXPECT_TRUE(sameDouble(row(x), Rad(s, x, 0.0))) << c.what << " at x " << x;
    }
}

TEST(RowRadiation, AddsInSourceOrder)
{
    // Three sources centred on (0, 0) give r each at x = 0. In index order the two
    // small ones add up before they meet 1; in any other order they would be lost.
    const Scene s = withSources({0, 0, 0}, {0, 0, 0}, {1e-16, 1e-16, 1.0});
    RowRadiation row(s);
    row.setRow(s, 0.0);
    const double expected = 1.0 + (1e-16 + (1e-16 + 0.0));
    ASSERT_NE(expected, 1.0);
    EXPECT_EQ(row(0.0), expected);
    EXPECT_EQ(Rad(s, 0.0, 0.0), expected);
}

TEST(RowRadiation, RowWithoutSourcesIsZeroEverywhere)
{
    const Scene none;
    RowRadiation row(none);
    row.setRow(none, -3.0);
    EXPECT_EQ(row.reaching(), 0u);
    EXPECT_TRUE(sameDouble(row(1.0), 0.0));
    EXPECT_TRUE(sameDouble(row(kNaN), 0.0));
}

TEST(RowRadiation, SameDoublesAsRadOnGeneratedScenes)
{
    std::mt19937 gen(21);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 19);
    // Radii that are exact in binary, so that a centre r rows off a row is exactly on its edge.
    const double exactRadii[] = {0.5, 1.0, 1.5, 2.25, 3.0};
    for (int c = 0; c < 300; ++c) {
        Scene s;
        const int M = c % 10;
        const int row = pick(gen);
        for (int k = 0; k < M; ++k) {
            const int kind = pick(gen);
            double x = 20.0 * unit(gen), y = 20.0 * unit(gen), r = 0.5 + 6.0 * unit(gen);
            if (kind < 3) {  // on the edge of the row
                r = exactRadii[pick(gen) % 5];
                y = row + (kind == 0 ? r : -r);
            } else if (kind < 6) {
                r = -r;
            } else if (kind == 6) {
                r = kNaN;
            } else if (kind == 7) {
                y = row;  // centred on the row
            } else if (kind == 8) {
                r = kInf;
            }
            s.XR.push_back(x);
            s.YR.push_back(y);
            s.RR.push_back(r);
        }
        RowRadiation radiation(s);
        radiation.setRow(s, -row);
        for (int k = 0; k < 40; ++k) {
            const double x = k == 0 ? kNaN : k == 1 ? kInf : -2.0 + 24.0 * unit(gen);
            ASSERT_TRUE(sameDouble(radiation(x), Rad(s, x, -row)))
                << "case " << c << " (M " << M << ", row " << row << ") at x " << x;
        }
    }
}

}  // namespace
